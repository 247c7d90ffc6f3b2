#pragma once
// Every system call by which a process can change the files of one folder,
// seen one by one: a test runs a piece of work in a child process, lists its
// steps, and then runs it again killed on entering each step in turn.
//
// A step is an opening (any file of the folder), a write, a sync, a lock, a
// link, a rename or a removal that touches the folder. The child's other
// system calls run as usual. Linux only (seccomp user notification); x86-64.
#include <QString>
#include <QStringList>
#include <functional>

#include "support/ChildProcess.h"

struct StepRun {
    bool supported = true; // false: the system refuses the filter
    ChildEnd end;
    QStringList steps; // "rename cheats.dat.2 > cheats.dat.3", ..., up to the one killed at
};

// Runs body (returning an exit status) in a child. killAt = 0 lets every
// step run; killAt = n kills the child with SIGKILL on entering step n,
// before the system call does anything.
StepRun runSteps(const QString& folder, int killAt, const std::function<int()>& body);
