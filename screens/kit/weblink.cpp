/*
 * Checks an address before handing it on: open() passes on only what openableUrl() accepts, to the
 * installed opener if there is one, otherwise to the desktop.
 */
#include "weblink.h"

#include <QDesktopServices>

namespace {
WebLink::Opener& opener()
{
    static WebLink::Opener instance;
    return instance;
}
}  // namespace

QUrl WebLink::openableUrl(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // An address without a scheme, such as a bare host name, is refused, not completed.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty())
        return QUrl();
    return url;
}

void WebLink::open(const QString& address)
{
    const QUrl url = openableUrl(address);
    if (!url.isValid())
        return;
    if (opener())
        (void)opener()(url);
    else
        (void)QDesktopServices::openUrl(url);
}

void WebLink::setOpener(Opener newOpener)
{
    opener() = std::move(newOpener);
}
