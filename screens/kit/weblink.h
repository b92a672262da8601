#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Opens the maker's web address in the desktop's browser. Only a complete
// http or https address is opened, through the desktop's URL opener (no
// command line is built from it, so the address cannot start anything
// else); anything else, and any failure, is ignored without a word.
class WebLink {
public:
    using Opener = std::function<bool(const QUrl&)>;

    // The address as it would be opened; an invalid QUrl when it would not.
    static QUrl openableUrl(const QString& address);
    static void open(const QString& address);

    // Test hook: receives the URLs instead of the desktop; an empty opener
    // restores the desktop's.
    static void setOpener(Opener opener);
};
