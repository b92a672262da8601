#include "csvtablewriter.h"

#include "csvrowwriter.h"
#include "sqlfailure.h"
#include "streamingconnection.h"
#include "valueconversion.h"

#include <QFileDevice>
#include <QIODevice>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {
using Stores = OdbcBlockReader::Stores;

constexpr qsizetype BytesPerWrite = 1 << 20;

// Writes the bytes; the system's reason when it fails, or 0. A device may
// take part of them and fail only on the rest (a disk that fills up
// midway), so the rest is written again until the device says why it takes
// no more.
int writeAll(QIODevice& device, const QByteArray& bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        errno = 0;
        const qint64 written = device.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return errno ? errno : EIO;
        done += written;
    }
    return 0;
}

// Writes what a file device still holds; the system's reason when it fails.
int flushed(QIODevice& device)
{
    auto* file = qobject_cast<QFileDevice*>(&device);
    errno = 0;
    if (!file || file->flush())
        return 0;
    return errno ? errno : EIO;
}

DataError unwritable(const QIODevice& device, int reason)
{
    if (reason == ENOSPC || reason == EDQUOT)
        return DataError{ErrorNumber::InvalidArgument,
                         QStringLiteral("The file cannot be written: the disk is full. Make room on it, or write "
                                        "the file to another disk.")};
    return DataError{ErrorNumber::InvalidArgument, QStringLiteral("The file cannot be written: %1").arg(device.errorString())};
}

Outcome sent(QIODevice& device, const QByteArray& bytes)
{
    if (const int failed = writeAll(device, bytes))
        return unwritable(device, failed);
    return {};
}

QStringList namesOf(const Stores& stores)
{
    QStringList names;
    for (const ColumnStore& store : stores)
        names << store.name();
    return names;
}

// A stored value that does not read as its column's kind, which ends the
// export: its column and why, the row's number added once it is known.
struct UnreadableCell {
    QString column;
    DataError reading;

    DataError atRow(qint64 row) const
    {
        return DataError{reading.number, QStringLiteral("Row %1, column %2: %3").arg(row).arg(column, reading.description)};
    }
};

// The first row of the block that holds an unreadable value and that value;
// the block's size and nothing when there is none.
std::pair<std::size_t, std::optional<UnreadableCell>> firstUnreadable(const Stores& stores)
{
    std::size_t first = stores.empty() ? 0 : stores.front().size();
    const ColumnStore* column = nullptr;
    for (const ColumnStore& store : stores) {
        if (store.unreadableCount() == 0)
            continue;
        for (std::size_t row = 0; row < first; ++row) {
            if (store.value(row).isUnreadable()) {
                first = row;
                column = &store;
                break;
            }
        }
    }
    if (!column)
        return {first, std::nullopt};
    // The same reading as a record set's, for the same description.
    const Result<FieldValue> reading =
        ValueConversion::fromDriver(QVariant(column->value(first).textValue()), column->kind());
    const DataError why = reading.ok() ? DataError{ErrorNumber::DatabaseFailure,
                                                   QStringLiteral("the stored value does not read as the column's kind")}
                                       : reading.error();
    return {first, UnreadableCell{column->name(), why}};
}

OdbcBlockReader::Execute executing(const QString& statement)
{
    return [statement](QSqlQuery& query) {
        return query.exec(statement) ? Outcome() : Outcome(sqlFailure(query.lastError()));
    };
}

// The lines of one stream, written as they come. When the reader reads
// again from the first row (a text wider than it expected), the rows
// already written are passed over, and must come again as they were
// written, or the export fails.
class StreamLines {
public:
    StreamLines(QIODevice& device, CsvExport::FormulaGuard guard) : m_device(device), m_rows(guard) {}

    qint64 written() const { return m_written; }

    Outcome take(Stores& stores)
    {
        if (!m_headerWritten) {
            m_rows.appendHeader(namesOf(stores), m_lines);
            m_headerWritten = true;
        }
        const auto [rows, unreadable] = firstUnreadable(stores);
        for (std::size_t row = 0; row < rows; ++row) {
            const qsizetype start = m_lines.size();
            m_rows.appendRow(stores, row, m_lines);
            const quint64 line = qHashBits(m_lines.constData() + start, size_t(m_lines.size() - start), 0);
            if (m_given < m_written) {
                m_repeatDigest = digestWith(m_repeatDigest, line);
                m_lines.truncate(start);
                if (++m_given == m_written && m_repeatDigest != m_digest)
                    return changedMeanwhile();
                continue;
            }
            m_digest = digestWith(m_digest, line);
            ++m_given;
            ++m_written;
        }
        if (const Outcome out = send(unreadable.has_value()); !out.ok())
            return out;
        if (unreadable)
            return unreadable->atRow(m_written + 1);
        for (ColumnStore& store : stores)
            store.truncate(0);
        return {};
    }

    void restart()
    {
        m_given = 0;
        m_repeatDigest = 0;
    }

    Outcome finish()
    {
        if (m_given < m_written)
            return changedMeanwhile();
        return send(true);
    }

private:
    static quint64 digestWith(quint64 digest, quint64 line) { return digest * 1099511628211ULL + line; }

    static DataError changedMeanwhile()
    {
        return DataError{ErrorNumber::DatabaseFailure,
                         QStringLiteral("The table changed while it was read again for a long text; export it again.")};
    }

    // The lines made so far, once there are enough of them or at the end.
    Outcome send(bool all)
    {
        if (m_lines.isEmpty() || (!all && m_lines.size() < BytesPerWrite))
            return {};
        const Outcome out = sent(m_device, m_lines);
        m_lines.clear();
        return out;
    }

    QIODevice& m_device;
    CsvRowWriter m_rows;
    QByteArray m_lines;
    bool m_headerWritten = false;
    qint64 m_written = 0;  // rows written to the device, or about to be
    qint64 m_given = 0;    // rows the current read has given
    quint64 m_digest = 0;  // of the rows written
    quint64 m_repeatDigest = 0;
};

// One range's rows as lines, made whole before they are written.
struct RangeLines {
    QStringList names;
    QByteArray lines;
    qint64 rows = 0;
    std::optional<UnreadableCell> unreadable;  // after the rows
    std::optional<DataError> failure;          // of the read
    bool done = false;
};

RangeLines linesOfRange(QSqlDatabase& database, const QString& statement, const OdbcBlockReader::Options& options,
                        CsvExport::FormulaGuard guard)
{
    RangeLines range;
    CsvRowWriter writer(guard);
    const OdbcBlockReader::BlockDone take = [&](Stores& stores) -> Outcome {
        if (range.names.isEmpty())
            range.names = namesOf(stores);
        const auto [rows, unreadable] = firstUnreadable(stores);
        for (std::size_t row = 0; row < rows; ++row)
            writer.appendRow(stores, row, range.lines);
        range.rows += qint64(rows);
        if (unreadable) {
            range.unreadable = unreadable;
            return unreadable->reading;
        }
        for (ColumnStore& store : stores)
            store.truncate(0);
        return {};
    };
    const auto restarted = [&] {
        range.lines.clear();
        range.rows = 0;
    };
    const Outcome read = OdbcBlockReader::stream(database, executing(statement), options, take, restarted);
    if (!read.ok() && !range.unreadable)
        range.failure = read.error();
    return range;
}
}  // namespace

Result<qint64> CsvTableWriter::writeWhole(const TableReader::Plan& plan)
{
    StreamingConnection connection(plan.source.connectionName, plan.source.streamingOptions);
    if (const Outcome opened = connection.opened(); !opened.ok())
        return opened.error();
    StreamLines lines(m_device, m_guard);
    const OdbcBlockReader::BlockDone take = [&](Stores& stores) {
        const Outcome taken = lines.take(stores);
        if (taken.ok() && m_progress)
            m_progress(lines.written(), m_total);
        return taken;
    };
    const Outcome read = OdbcBlockReader::stream(connection.database(), executing(plan.wholeStatement), plan.options,
                                                 take, [&] { lines.restart(); });
    if (!read.ok())
        return read.error();
    if (const Outcome finished = lines.finish(); !finished.ok())
        return finished.error();
    if (const int failed = flushed(m_device))
        return unwritable(m_device, failed);
    return lines.written();
}

Result<CsvTableWriter::RangesWritten> CsvTableWriter::writeRanges(const TableReader::Plan& plan)
{
    const std::size_t count = plan.statements.size();
    std::vector<RangeLines> ranges(count);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t nextToWrite = 0;
    std::atomic<bool> stop{false};
    OdbcBlockReader::Options options = plan.options;
    options.stop = &stop;
    const int readers = std::min({int(count), MaxReaders, std::max(1, QThread::idealThreadCount())});
    // Ranges read and not yet written, at most: what the memory holds.
    const std::size_t ahead = std::size_t(readers) * 2;

    const PartsReader::ReadPart readRange = [&](std::size_t index, QSqlDatabase& database) {
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return stop || index < nextToWrite + ahead; });
            if (stop)
                return Outcome(DataError{ErrorNumber::DatabaseFailure, QStringLiteral("The export stopped.")});
        }
        RangeLines lines = linesOfRange(database, plan.statements[index], options, m_guard);
        const Outcome read = lines.failure       ? Outcome(*lines.failure)
                             : lines.unreadable ? Outcome(lines.unreadable->reading)
                                                : Outcome();
        {
            std::lock_guard lock(mutex);
            ranges[index] = std::move(lines);
            ranges[index].done = true;
        }
        changed.notify_all();
        return read;
    };

    qint64 written = 0;
    Outcome outcome;
    const auto writeInOrder = [&] {
        for (std::size_t i = 0; i < count && outcome.ok(); ++i) {
            RangeLines range;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return ranges[i].done; });
                range = std::move(ranges[i]);
                nextToWrite = i + 1;
            }
            changed.notify_all();
            if (range.failure) {
                outcome = *range.failure;
                break;
            }
            if (i == 0) {
                QByteArray header;
                CsvRowWriter(m_guard).appendHeader(range.names, header);
                outcome = sent(m_device, header);
            }
            if (outcome.ok())
                outcome = sent(m_device, range.lines);
            if (!outcome.ok())
                break;
            written += range.rows;
            if (range.unreadable)
                outcome = range.unreadable->atRow(written + 1);
            else if (m_progress)
                m_progress(written, m_total);
        }
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
    };
    const Result<PartsReader::Moment> moment = PartsReader(plan.source, readers).read(count, readRange, writeInOrder);
    if (!outcome.ok())
        return outcome.error();
    if (!moment.ok())
        return moment.error();
    if (moment.value() == PartsReader::Moment::One) {
        if (const int failed = flushed(m_device))
            return unwritable(m_device, failed);
    }
    return RangesWritten{written, moment.value()};
}

Result<qint64> CsvTableWriter::write(const TableReader::Plan& plan)
{
    if (plan.statements.size() < 2)
        return writeWhole(plan);
    const Result<RangesWritten> ranges = writeRanges(plan);
    if (!ranges.ok())
        return ranges.error();
    if (ranges.value().moment == PartsReader::Moment::One)
        return ranges.value().rows;
    // Ranges only where they can be read as of one moment: nothing told it
    // (and nothing was written), or another connection committed while the
    // ranges were read, so that they may hold the table as of different
    // moments. One statement reads as of one moment, on a device that can
    // take the lines again from the start.
    if (ranges.value().moment == PartsReader::Moment::Changed) {
        auto* file = qobject_cast<QFileDevice*>(&m_device);
        if (!file || file->isSequential() || !file->seek(0) || !file->resize(0))
            return DataError{ErrorNumber::DatabaseFailure,
                             QStringLiteral("Rows were stored while the table was exported, so the lines written may be "
                                            "of different moments; export it again, or to a file.")};
    }
    return writeWhole(plan);
}
