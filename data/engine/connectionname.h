#pragma once

#include <QString>

// The one maker of the names of the program's connections. Qt keeps its
// connections by name, and a connection added under a name in use replaces
// the one that held it, leaving that one's queries without a driver; every
// connection the program adds therefore takes its name from one counter.
class ConnectionName {
public:
    // "kelmora-<use>-<n>", n never given twice in the process.
    static QString unique(QLatin1StringView use);
};
