// The report engine's connection text: settings written and read back are
// the same settings, whatever their user and password hold; and any text
// read as settings writes a text that reads as the same settings.

#include "connectiontext.h"
#include "fuzzcheck.h"

namespace {
bool sameSettings(const ConnectionSettings& a, const ConnectionSettings& b)
{
    return a.user == b.user && a.password == b.password && a.dataSourceName == b.dataSourceName;
}

// A data source name holds no ";" (ODBC allows none): the text's last
// ";DSN=" is then the one before it.
bool namesADataSource(const ConnectionSettings& settings)
{
    return !settings.dataSourceName.isEmpty() && !settings.dataSourceName.contains(u';');
}

QString describe(const ConnectionSettings& settings)
{
    return QStringLiteral("user [%1] password [%2] source [%3]")
        .arg(settings.user, settings.password, settings.dataSourceName);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList texts = fuzzTexts(data, size);

    ConnectionSettings settings;
    settings.user = texts.value(0);
    settings.password = texts.value(1);
    settings.dataSourceName = texts.value(2, QStringLiteral("kelmora"));
    if (namesADataSource(settings)) {
        const QString written = ConnectionText::reportText(settings);
        const Result<ConnectionSettings> read = ConnectionText::readReportText(written);
        FUZZ_CHECK(read.ok() && sameSettings(read.value(), settings),
                   describe(settings) + QStringLiteral("\nwritten ") + written);
    }

    // Any text: refused without repeating it (it holds a password), or read
    // as settings that write a text read as the same.
    const QString text = texts.join(QChar(u'\0'));
    const Result<ConnectionSettings> read = ConnectionText::readReportText(text);
    if (!read.ok()) {
        FUZZ_CHECK(text.size() < 8 || !read.error().description.contains(text), text);
        return 0;
    }
    const QString written = ConnectionText::reportText(read.value());
    const Result<ConnectionSettings> again = ConnectionText::readReportText(written);
    FUZZ_CHECK(!namesADataSource(read.value()) || (again.ok() && sameSettings(again.value(), read.value())),
               text + QStringLiteral("\nread as ") + describe(read.value()) + QStringLiteral("\nwritten ") + written);
    return 0;
}
