// Shared by the RTF tests: paragraphs as a QTest data type, and failure
// messages that show their runs.
#pragma once
#include <QtTest>

#include "database/RtfDocument.h"

using Paragraphs = std::vector<zindra::rtf::Paragraph>;
Q_DECLARE_METATYPE(Paragraphs)

namespace zindra::rtf {
inline char* toString(const std::vector<Paragraph>& paragraphs) {
    QString s;
    for (const auto& paragraph : paragraphs) {
        s += u"\n  ¶";
        for (const auto& run : paragraph.runs) {
            const CharFormat& f = run.format;
            s += u"[%1 %2%3%4%5%6 %7 \"%8\"]"_qs.arg(QString::fromStdString(f.face))
                     .arg(f.halfPoints)
                     .arg(f.bold ? "b" : "")
                     .arg(f.italic ? "i" : "")
                     .arg(f.underline ? "u" : "")
                     .arg(f.strikeOut ? "s" : "")
                     .arg(f.color ? QString::number(*f.color, 16) : u"auto"_qs)
                     .arg(QString::fromStdString(run.text));
        }
    }
    return qstrdup(s.toUtf8().constData());
}
} // namespace zindra::rtf
