#pragma once

// A program run to its end, as a benchmark or a test of memory starts it:
// its time and its peak resident memory as the kernel counts them. Header
// only, for the benchmark programs and the tests alike.

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

struct ProcessPeak {
    int status = 0;  // as waitpid gives it
    double ms = 0;
    double peakMiB = 0;

    bool succeeded() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// Runs the program (looked for on the PATH) with its standard input and
// output on /dev/null, its errors on the caller's; nothing when it cannot
// be started.
inline std::optional<ProcessPeak> runToEnd(const QString& program, const QStringList& arguments)
{
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv.front(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return std::nullopt;
    ProcessPeak run;
    rusage usage{};
    if (::wait4(child, &run.status, 0, &usage) != child)
        return std::nullopt;
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    run.peakMiB = double(usage.ru_maxrss) / 1024;
    return run;
}
