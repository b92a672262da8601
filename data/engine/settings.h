#pragma once

#include "dataerror.h"

#include <QString>

// The three values every connection is opened with; the connection texts
// made from them are written and read by connectiontext.h.
struct ConnectionSettings {
    static constexpr const char* DefaultDataSourceName = "kelmora";
    static constexpr const char* DefaultUser = "admin";
    static constexpr const char* DefaultPassword = "58zephyrbox";

    QString dataSourceName = DefaultDataSourceName;
    QString user = DefaultUser;
    QString password = DefaultPassword;
};

// The program's only settings, in one INI file: the connection settings and
// the maker's web address. The file is the one named by the environment
// variable KELMORA_CONFIG, or kelmora/kelmora.ini in the user's XDG config
// folder. An absent value takes its default.
class AppSettings {
public:
    static constexpr const char* ConfigFileVariable = "KELMORA_CONFIG";
    static constexpr const char* DefaultWebAddress = "https://www.kelmora.example/";

    static QString filePath();
    static ConnectionSettings connection();
    static QString webAddress();

    // Writes the values into the settings file (the admin tool and the tests).
    static void store(const ConnectionSettings& settings);
    static void storeWebAddress(const QString& address);
    // Writes all of them in one go, and fails when the file did not take
    // them (a full file system, a file that cannot be replaced).
    static Outcome write(const ConnectionSettings& settings, const QString& webAddress);
};
