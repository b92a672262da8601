/*
 * Stores a new shop password, taken from the environment or typed twice on the terminal. The
 * database is opened before the password is asked for, so one that cannot be reached ends the
 * command before any typing. While typing is hidden, the terminal's former settings and a flag are
 * shared with a signal handler, which puts them back before the signal takes effect. Storing first
 * tries to give an empty table its row and goes through ShopPassword only when that was not the
 * case.
 */
#include "passwordcommand.h"

#include "adminconnection.h"
#include "admincommand.h"
#include "adminoutput.h"
#include "connection.h"
#include "setupcommands.h"
#include "shoppassword.h"
#include "shopsetup.h"

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace Admin {
namespace {
// The terminal's settings while typing goes unseen, put back however the
// reading ends (Ctrl+C among the ways).
termios savedTerminal;
// Set while savedTerminal holds settings to be put back. This type may be written in a signal
// handler, and the flag is raised only after savedTerminal has been filled, so the handler cannot
// restore settings that were not read.
volatile std::sig_atomic_t terminalHidden = 0;

// Called by the reader and by the signal handler; the flag makes a second call do nothing.
// TCSAFLUSH also drops typed input not yet read, so the rest of a password does not reach the
// shell.
void restoreTerminal()
{
    if (terminalHidden) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
        terminalHidden = 0;
    }
}

// Raises the signal again under its default action once the terminal is back, so the process ends
// by that signal and its parent sees this instead of an ordinary exit.
void restoreAndEnd(int signal)
{
    restoreTerminal();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// One line typed on the terminal without echo; nothing at the end of input.
std::optional<QString> readHidden(const char* prompt)
{
    // Fails when standard input is no terminal. Nothing has been changed at this point, so there
    // is nothing to undo.
    if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0)
        return std::nullopt;
    termios hidden = savedTerminal;
    hidden.c_lflag &= ~tcflag_t(ECHO);
    // Shows the Enter key's line break although other typing stays unseen; without it the next
    // text would follow on the prompt's line.
    hidden.c_lflag |= ECHONL;
    // The handlers are in place and the flag is set before echo goes off. In the other order,
    // Ctrl+C in between would leave the terminal without echo.
    const auto previousInterrupt = std::signal(SIGINT, restoreAndEnd);
    const auto previousTermination = std::signal(SIGTERM, restoreAndEnd);
    terminalHidden = 1;
    // Hidden before the prompt shows: nothing typed after it is echoed.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    err() << prompt << Qt::flush;
    std::string typed;
    bool ended = true;
    // An int keeps EOF apart from the byte 0xFF. The flag ended stays true unless a line break is
    // met.
    for (int c; (c = std::getchar()) != EOF;) {
        if (c == '\n') {
            ended = false;
            break;
        }
        typed.push_back(char(c));
    }
    restoreTerminal();
    std::signal(SIGINT, previousInterrupt);
    std::signal(SIGTERM, previousTermination);
    // Ctrl+D on an empty line gives nothing, while Enter alone gives empty text, which is left to
    // the password check. Input that ends after some characters still counts as a line.
    if (ended && typed.empty())
        return std::nullopt;
    QString text = QString::fromLocal8Bit(typed.data(), qsizetype(typed.size()));
    std::fill(typed.begin(), typed.end(), '\0');
    return text;
}

// The new password: from the environment, or typed twice on the terminal.
Result<QString> newPassword()
{
    // An empty variable counts as not set and leads on to the terminal. A password given here is
    // not asked for again.
    if (const QString given = qEnvironmentVariable(InitialPasswordVariable); !given.isEmpty()) {
        const Result<QString> checked = ShopSetup::checkedPassword(given);
        if (!checked.ok())
            return DataError{checked.error().number, checked.error().description
                                                         + QStringLiteral(" (from %1)").arg(QLatin1String(InitialPasswordVariable))};
        return checked;
    }
    if (!isatty(STDIN_FILENO))
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("reset-password reads the new password from the terminal, typed twice and not "
                                        "shown, or from %1; there is no terminal and %1 is not set. Nothing was changed.")
                             .arg(QLatin1String(InitialPasswordVariable))};
    const std::optional<QString> first = readHidden("New shop password: ");
    if (!first)
        return DataError{ErrorNumber::InvalidArgument, QStringLiteral("no password was typed; nothing was changed.")};
    // Checked before the second prompt, so that a refused password need not be typed twice.
    const Result<QString> checked = ShopSetup::checkedPassword(*first);
    if (!checked.ok())
        return DataError{checked.error().number, checked.error().description + QStringLiteral(" Nothing was changed.")};
    const std::optional<QString> again = readHidden("The same again: ");
    // The second line is trimmed and compared with the checked text, not with the first line as
    // typed, so spaces around it make no difference. Input that ends here counts as a difference.
    if (!again || again->trimmed() != checked.value())
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("the two passwords typed differ; nothing was changed.")};
    return checked;
}
}  // namespace

int resetPassword(const CommandLine& line)
{
    const ConnectionSettings settings = settingsFor(line.value("dsn"));
    Connection connection;
    if (!connectTo(connection, settings))
        return Failure;
    const Result<QString> password = newPassword();
    if (!password.ok())
        return fail(password.error());

    // An empty table gets its first row; otherwise the row the log-on reads
    // is the one changed, as the change of password on the menu does.
    const Result<bool> first = ShopSetup::storeFirstPassword(connection.database(), password.value());
    if (!first.ok())
        return fail(QStringLiteral("the password cannot be stored: %1").arg(first.error().description));
    // ShopPassword opens the database itself from the same settings, so this connection is closed
    // before that.
    connection.close();
    // True means the table was empty and now has its row, so the work is done. False means a row
    // was there, and the new password is still to be stored below.
    if (first.value()) {
        out() << "The security table of " << settings.dataSourceName
              << " held no password; stored the new one's hash as its row." << Qt::endl;
        return Success;
    }
    ShopPassword stored;
    if (const Outcome opened = stored.open(settings); !opened.ok())
        return fail(QStringLiteral("the password cannot be stored: %1").arg(opened.error().description));
    if (const Outcome changed = stored.store(password.value()); !changed.ok())
        return fail(QStringLiteral("the password cannot be stored: %1").arg(changed.error().description));
    out() << "Stored the new shop password's hash in the security table of " << settings.dataSourceName
          << "; log on with it." << Qt::endl;
    return Success;
}
}  // namespace Admin
