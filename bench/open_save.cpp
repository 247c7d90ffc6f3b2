// open_save FOLDER OUT: the maintainer's round trip on FOLDER/cheats.dat
// without windows: the collection read into a list of entries in title order,
// then the whole list written to OUT as the update window's Ok writes it.
// Prints, tab-separated, the time of each step and the peak memory after
// each (kB), so that /usr/bin/time is not needed to see which step peaks.
#include <QString>
#include <chrono>
#include <cstdio>
#include <exception>
#include <sys/resource.h>

#include "collection/EntryListModel.h"
#include "database/CheatFile.h"
#include "database/CheatWriter.h"
#include "database/RecordScan.h"

namespace {

long peakKb()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

template <typename Step>
double seconds(Step&& step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER (of cheats.dat) OUT\n", argv[0]);
        return 2;
    }
    try {
        EntryListModel list;
        const double open = seconds([&] {
            const zindra::TextLines lines = zindra::readCheatFile(zindra::databasePath(QString::fromLocal8Bit(argv[1])));
            list.setEntries(zindra::scanRecords(lines));
        });
        const long openPeak = peakKb();
        const double save = seconds([&] { zindra::writeCheatFile(QString::fromLocal8Bit(argv[2]), list.entriesInOrder()); });
        std::printf("games\t%d\n", list.rowCount());
        std::printf("open_s\t%.3f\n", open);
        std::printf("open_peak_kb\t%ld\n", openPeak);
        std::printf("save_s\t%.3f\n", save);
        std::printf("save_peak_kb\t%ld\n", peakKb());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "open_save: %s\n", e.what());
        return 1;
    }
    return 0;
}
