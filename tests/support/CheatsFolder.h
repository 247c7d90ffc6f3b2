#pragma once
// A temporary folder that plays the program's own folder: cheats.dat is
// written there from bytes or copied from a fixture.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <initializer_list>

class CheatsFolder {
public:
    CheatsFolder();
    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString databasePath() const;

    // Writes cheats.dat with exactly these bytes.
    bool write(const QByteArray& bytes);
    // Copies a file (a fixture) as cheats.dat.
    bool copyFrom(const QString& sourcePath);
    bool removeDatabase();

private:
    QTemporaryDir dir_;
};

// The bytes of a cheats file whose lines are joined with CR LF, each line
// ended by one (the last too).
QByteArray crlfLines(std::initializer_list<const char*> lines);
