/*
 * Checks the numbers given for a demo shop, then opens the database, makes sure its schema is
 * known and that it holds no shop's rows, and only then writes the demo with a progress line. The
 * options object brings the defaults, which stay until a valid number replaces them. Every refusal
 * comes before the demo is written.
 */
#include "democommand.h"

#include "adminconnection.h"
#include "admincommand.h"
#include "adminoutput.h"
#include "connection.h"
#include "demoshop.h"
#include "settings.h"
#include "shoprows.h"

#include <limits>

namespace Admin {
int fillDemoShop(const CommandLine& line)
{
    DemoShop::Options demo;
    // Returns true for an option not given, leaving the default in target, and writes target only
    // once the value has passed: --years 101 and --years 12x both return false and end in the
    // usage error.
    const auto number = [&](const char* name, qint64 low, qint64 high, qint64& target) {
        if (!line.isSet(name))
            return true;
        bool ok = false;
        const qint64 value = line.value(name).toLongLong(&ok);
        if (!ok || value < low || value > high)
            return false;
        target = value;
        return true;
    };
    qint64 years = demo.years;
    qint64 seed = qint64(demo.seed);
    // --orders needs its own isSet test, because number accepts an option that is absent.
    if (!line.isSet("orders") || !number("orders", 0, 100000000, demo.orders) || !number("years", 1, 100, years)
        || !number("seed", 0, std::numeric_limits<qint64>::max(), seed)) {
        err() << "kelmora-admin: demo needs --orders N (0 to 100000000), and takes --years Y (1 to 100) and "
                 "--seed S (a whole number from 0)." << Qt::endl;
        return UsageError;
    }
    // The upper limit of 100 makes a given number of years fit an int.
    demo.years = int(years);
    demo.seed = quint64(seed);

    const ConnectionSettings settings = settingsFor(line.value("dsn"));
    Connection connection;
    if (const Outcome opened = connection.open(settings); !opened.ok())
        return fail(QStringLiteral("the shop's database cannot be opened: %1").arg(opened.error().description));
    if (!knowsSchemaOf(connection, settings.dataSourceName))
        return Failure;
    // A demo goes only where it can mix with no shop's own rows.
    if (const Outcome empty = ShopRows::refuseFilled(connection); !empty.ok())
        return fail(QStringLiteral("%1 No demo is written into the database of %2; make a demo shop of its own as "
                                   "the README's \"Trying a demo shop\" shows.")
                        .arg(empty.error().description, settings.dataSourceName));
    const DemoShop shop(demo);
    const auto progress = [](qint64 written, qint64 total) {
        showProgress(QStringLiteral("Writing the demo shop"), written, total);
    };
    const Outcome filled = shop.fill(connection, progress);
    // Ends the progress line before the outcome is looked at, so an error message starts on a line
    // of its own too.
    err() << Qt::endl;
    if (!filled.ok())
        return fail(filled.error());
    out() << "Wrote a demo shop of " << counted(demo.orders, "order", "orders") << " over "
          << counted(demo.years, "year", "years") << " up to "
          << DemoShop::lastDay().toString(QStringLiteral("MM/dd/yyyy")) << " (seed " << demo.seed << ")."
          << Qt::endl;
    return Success;
}
}  // namespace Admin
