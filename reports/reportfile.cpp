/*
 * Finds a report file by name and turns its text into a ReportDefinition, or into a DataError that
 * says why not. The name becomes a path through the search folders; the content then goes line by
 * line through splitWords to a handler chosen by the line's first word. The handlers fill one
 * shared definition and leave a refusal's reason in one shared text, so reading ends at the first
 * failure and a reader serves one file. Whether the parts suffice is checked after the last line,
 * since lines after the signature may come in any order.
 */
#include "reportfile.h"

#include "errornumbers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cmath>
#include <map>

#ifndef KELMORA_REPORTS_RELATIVE
// Taken from the program's own folder, not the working folder; a build may define another place,
// as it may for the fixed folder below.
#define KELMORA_REPORTS_RELATIVE "../share/kelmora/reports"
#endif
#ifndef KELMORA_REPORTS_INSTALLED
#define KELMORA_REPORTS_INSTALLED "/usr/local/share/kelmora/reports"
#endif

namespace {
constexpr QLatin1StringView Signature("kelmora-report");
// Compared as text, so "1.0" or "01" is refused as well.
constexpr QLatin1StringView Version("1");

// A line's words: blank-separated, or in double quotes with a doubled
// quote standing for one.
bool splitWords(const QString& line, QStringList& words, QString& problem)
{
    // Words are appended as they are found, so after a failure the list holds those before the
    // unclosed quote. A blank line would give true and no word; read() skips such lines, which
    // lets the handlers use words[0] unchecked.
    qsizetype at = 0;
    while (true) {
        while (at < line.size() && line[at].isSpace())
            ++at;
        if (at >= line.size())
            return true;
        QString word;
        // A quote opens a quoted text only at the start of a word; inside a bare word it is an
        // ordinary character. Two quotes with nothing between them give an empty word, which still
        // counts as a value.
        if (line[at] == u'"') {
            ++at;
            while (true) {
                const qsizetype quote = line.indexOf(u'"', at);
                if (quote < 0) {
                    problem = QStringLiteral("a text has no closing quote");
                    return false;
                }
                word += QStringView(line).sliced(at, quote - at);
                at = quote + 1;
                // A quote right after the closing one continues the same word: "5"" roll" is read
                // as 5, then one quote, then the blank and roll. Anything else ends the word, even
                // without a blank between it and the next.
                if (at >= line.size() || line[at] != u'"')
                    break;
                word += u'"';
                ++at;
            }
        } else {
            const qsizetype start = at;
            while (at < line.size() && !line[at].isSpace())
                ++at;
            word = line.mid(start, at - start);
        }
        words << word;
    }
}

// Matches in any letter case, provided the table's keys are in lower case. When the word is
// unknown the result keeps its former value, so callers must look at the return value before using
// it.
template <typename T>
bool lookUp(const std::map<QString, T>& table, const QString& word, T& result)
{
    const auto found = table.find(word.toLower());
    if (found == table.end())
        return false;
    result = found->second;
    return true;
}

bool readValue(const QString& columns, const QString& format, ReportValue& value)
{
    static const std::map<QString, ReportFormat> formats{
        {QStringLiteral("text"), ReportFormat::Text},
        {QStringLiteral("whole"), ReportFormat::Whole},
        {QStringLiteral("money"), ReportFormat::Money},
        {QStringLiteral("date"), ReportFormat::Date},
    };
    // Columns joined by + make one value: first+last gives two names. An empty part, as in
    // first++last or an empty text, refuses the value.
    value.columns = columns.split(u'+');
    for (const QString& column : value.columns) {
        if (column.isEmpty())
            return false;
    }
    // Sets no problem text on failure; the callers word the refusal themselves.
    return lookUp(formats, format, value.format);
}

// Reads the lines of one file, keyword by keyword.
class FileReader {
public:
    explicit FileReader(const QString& fileName) { m_definition.fileName = fileName; }

    Result<ReportDefinition> read(const QString& content);

private:
    bool line(const QStringList& words);
    // Gives false so that a handler can note the problem and refuse the line in one return
    // statement.
    bool fail(const QString& problem)
    {
        m_problem = problem;
        return false;
    }
    // The bounds count the keyword itself, while the message counts the values after it: 5 and 6
    // for a column read as "takes 4 to 5 values". Handlers call this before they index the words.
    bool wordCount(const QStringList& words, qsizetype least, qsizetype most)
    {
        if (words.size() < least || words.size() > most)
            return fail(QStringLiteral("\"%1\" takes %2 to %3 values").arg(words[0]).arg(least - 1).arg(most - 1));
        return true;
    }
    bool query(const QStringList& words);
    bool name(const QStringList& words);
    bool rows(const QStringList& words);
    bool page(const QStringList& words);
    bool captions(const QStringList& words);
    bool scale(const QStringList& words);
    bool layout(const QStringList& words);
    bool header(const QStringList& words);
    bool footer(const QStringList& words);
    bool column(const QStringList& words);
    bool total(const QStringList& words);
    bool formLine(const QStringList& words);

    ReportDefinition m_definition;
    QString m_problem;
    // Set by the first line that is neither blank nor a comment; until then no keyword is
    // accepted.
    bool m_signed = false;
};

bool FileReader::query(const QStringList& words)
{
    if (!wordCount(words, 2, 2))
        return false;
    m_definition.query = words[1];
    return true;
}

bool FileReader::rows(const QStringList& words)
{
    if (!wordCount(words, 2, 2))
        return false;
    if (words[1].compare(QLatin1String("supplied"), Qt::CaseInsensitive) != 0)
        return fail(QStringLiteral("\"rows\" takes one value, supplied"));
    // ReportEngine::run refuses a definition with this flag even if it also has a query; such a
    // file is shown through showRows.
    m_definition.rowsSupplied = true;
    return true;
}

bool FileReader::name(const QStringList& words)
{
    if (!wordCount(words, 2, 3))
        return false;
    m_definition.name = words[1];
    // The second value may be left out; value(2) then gives an empty text, which also clears the
    // column of an earlier name line.
    m_definition.nameColumn = words.value(2);
    return true;
}

bool FileReader::page(const QStringList& words)
{
    static const std::map<QString, QPageSize::PageSizeId> sizes{
        {QStringLiteral("a4"), QPageSize::A4}, {QStringLiteral("a5"), QPageSize::A5},
        {QStringLiteral("letter"), QPageSize::Letter}};
    static const std::map<QString, QPageLayout::Orientation> orientations{
        {QStringLiteral("portrait"), QPageLayout::Portrait}, {QStringLiteral("landscape"), QPageLayout::Landscape}};
    // The common receipt printers print 72 mm of an 80 mm roll, 48 mm of a
    // 58 mm one.
    // A continuous label roll of 62 mm prints 58 mm of it.
    static const std::map<QString, ReportDefinition::Roll> rolls{{QStringLiteral("roll80"), {80, 72}},
                                                                 {QStringLiteral("roll58"), {58, 48}},
                                                                 {QStringLiteral("roll62"), {62, 58}}};
    // The three forms of page exclude one another, so each page line clears what an earlier one
    // set for the others, and the last one in the file counts. The label goes first, as both a
    // roll and a sheet must be without it.
    m_definition.label = {};
    if (words.size() == 2 && lookUp(rolls, words[1], m_definition.roll)) {
        m_definition.orientation = QPageLayout::Portrait;
        return true;
    }
    // Not a roll: an earlier line's roll must not outlive a label or a sheet.
    m_definition.roll = {};
    if (words.size() == 4 && words[1].compare(QLatin1String("label"), Qt::CaseInsensitive) == 0) {
        bool widthRead = false;
        bool heightRead = false;
        const double width = words[2].toDouble(&widthRead);
        const double height = words[3].toDouble(&heightRead);
        // A text that is not a number fails by its flag; "nan" converts but fails both
        // comparisons, so it is refused too.
        const auto size = [](bool read, double millimetres) { return read && millimetres >= 15 && millimetres <= 300; };
        if (!size(widthRead, width) || !size(heightRead, height))
            return fail(QStringLiteral("a label is its width and height in millimetres, each from 15 to 300"));
        m_definition.label = QSizeF(width, height);
        m_definition.orientation = QPageLayout::Portrait;
        return true;
    }
    // The size is stored before the orientation is looked up. A half-read page does no harm,
    // because a failing line ends the reading and the definition is not handed out.
    if (words.size() != 3 || !lookUp(sizes, words[1], m_definition.pageSize)
        || !lookUp(orientations, words[2], m_definition.orientation))
        return fail(QStringLiteral("a page is A4, A5 or Letter, then portrait or landscape; or a receipt roll, "
                                   "roll80 or roll58; or a label roll, roll62; or a label, label WIDTH HEIGHT"));
    return true;
}

bool FileReader::captions(const QStringList& words)
{
    if (!wordCount(words, 3, 3))
        return false;
    bool captionRead = false;
    bool itemRead = false;
    const int caption = words[1].toInt(&captionRead);
    const int item = words[2].toInt(&itemRead);
    // Whole per cents only: "40" passes and is stored as 0.4, while "40.5" does not convert to an
    // int and is refused. The two shares are checked separately, not against each other.
    const auto share = [](bool read, int percent) { return read && percent >= 10 && percent <= 90; };
    if (!share(captionRead, caption) || !share(itemRead, item))
        return fail(QStringLiteral("\"captions\" takes the per cent of the line that a value's caption takes, "
                                   "then an item's name, each from 10 to 90"));
    m_definition.captionShare = caption / 100.0;
    m_definition.itemShare = item / 100.0;
    return true;
}

bool FileReader::scale(const QStringList& words)
{
    if (!wordCount(words, 2, 2))
        return false;
    bool read = false;
    const int percent = words[1].toInt(&read);
    if (!read || percent < 30 || percent > 100)
        return fail(QStringLiteral("\"scale\" takes the per cent of their size a form's lines are set at, from 30 to 100"));
    // 85 in the file becomes 0.85; the upper bound means lines can be set smaller but not larger.
    m_definition.formScale = percent / 100.0;
    return true;
}

bool FileReader::layout(const QStringList& words)
{
    static const std::map<QString, ReportDefinition::Layout> layouts{
        {QStringLiteral("table"), ReportDefinition::Layout::Table},
        {QStringLiteral("form"), ReportDefinition::Layout::Form}};
    if (!wordCount(words, 2, 2))
        return false;
    if (!lookUp(layouts, words[1], m_definition.layout))
        return fail(QStringLiteral("a layout is table or form"));
    return true;
}

bool FileReader::header(const QStringList& words)
{
    static const std::map<QString, ReportHeaderLine::Style> styles{
        {QStringLiteral("title"), ReportHeaderLine::Style::Title},
        {QStringLiteral("heading"), ReportHeaderLine::Style::Heading},
        {QStringLiteral("line"), ReportHeaderLine::Style::Line}};
    if (!wordCount(words, 3, 3))
        return false;
    ReportHeaderLine line;
    if (!lookUp(styles, words[1], line.style))
        return fail(QStringLiteral("a header line is title, heading or line"));
    line.text = words[2];
    // Header lines add up in the order of the file, unlike the footer, where a later line replaces
    // the earlier one.
    m_definition.header.push_back(line);
    return true;
}

bool FileReader::footer(const QStringList& words)
{
    if (!wordCount(words, 2, 2))
        return false;
    m_definition.footer = words[1];
    return true;
}

bool FileReader::column(const QStringList& words)
{
    if (!wordCount(words, 5, 6))
        return false;
    ReportColumn column;
    column.caption = words[1];
    bool widthRead = false;
    column.width = words[4].toDouble(&widthRead);
    // The width's conversion is judged here and its range below, so that a word that is no number
    // gets the message on how a column is written, and a number out of range gets the one that
    // names the limit.
    if (!readValue(words[2], words[3], column.value) || !widthRead)
        return fail(QStringLiteral("a column is: caption, value, format (text, whole, money, date), width [total]"));
    // Bounded so that the shares of a line always add up to a finite width.
    if (!std::isfinite(column.width) || column.width <= 0 || column.width > ReportColumn::MaxWidth)
        return fail(QStringLiteral("a column's width is a number above 0 and at most %1, not %2")
                        .arg(ReportColumn::MaxWidth)
                        .arg(words[4]));
    // The count was checked above, so a sixth word is the last one possible, and total is the only
    // text it may be.
    if (words.size() == 6) {
        if (words[5].compare(QLatin1String("total"), Qt::CaseInsensitive) != 0)
            return fail(QStringLiteral("\"%1\" is not total").arg(words[5]));
        column.total = true;
    }
    m_definition.columns.push_back(column);
    return true;
}

bool FileReader::total(const QStringList& words)
{
    if (!wordCount(words, 2, 3))
        return false;
    m_definition.totalCaption = words[1];
    // Empty when the line gives only the caption.
    m_definition.totalRowName = words.value(2);
    return true;
}

bool FileReader::formLine(const QStringList& words)
{
    static const std::map<QString, ReportFormLine::Kind> kinds{
        {QStringLiteral("value"), ReportFormLine::Kind::Value}, {QStringLiteral("rule"), ReportFormLine::Kind::Rule},
        {QStringLiteral("space"), ReportFormLine::Kind::Space}, {QStringLiteral("heading"), ReportFormLine::Kind::Heading},
        {QStringLiteral("item"), ReportFormLine::Kind::Item},   {QStringLiteral("other"), ReportFormLine::Kind::Other},
        {QStringLiteral("note"), ReportFormLine::Kind::Note},   {QStringLiteral("barcode"), ReportFormLine::Kind::Barcode}};
    ReportFormLine line;
    // The result can be ignored: line() sends only the eight keywords of this table here. A new
    // kind of form line needs an entry in both tables and a case below.
    lookUp(kinds, words[0], line.kind);
    bool read = true;
    switch (line.kind) {
    case ReportFormLine::Kind::Value:
        // The count comes first, because readValue's arguments index words 2 and 3; value(1) below
        // is safe on a short line, where it gives an empty text.
        read = wordCount(words, 4, 6) && readValue(words[2], words[3], line.value);
        line.caption = words.value(1);
        if (read) {
            // The words after the format are options, in either order: value "Paid" amount money
            // optional has five words, and mid(4) leaves just the last. With four words the loop
            // does nothing.
            for (const QString& option : words.mid(4)) {
                if (option.compare(QLatin1String("repeat"), Qt::CaseInsensitive) == 0)
                    line.repeat = true;
                else if (option.compare(QLatin1String("optional"), Qt::CaseInsensitive) == 0)
                    line.optional = true;
                else
                    return fail(QStringLiteral("\"%1\" is neither repeat nor optional").arg(option));
            }
        }
        break;
    case ReportFormLine::Kind::Rule:
    case ReportFormLine::Kind::Space:
        read = wordCount(words, 1, 1);
        break;
    case ReportFormLine::Kind::Heading:
        read = wordCount(words, 3, 3);
        line.caption = words.value(1);
        line.secondCaption = words.value(2);
        break;
    case ReportFormLine::Kind::Item:
        // An item's value has no format in the file; it is set to whole here, as other and barcode
        // are set to text.
        read = wordCount(words, 3, 3) && readValue(words[2], QStringLiteral("whole"), line.value);
        line.caption = words.value(1);
        break;
    case ReportFormLine::Kind::Other:
        read = wordCount(words, 2, 2) && readValue(words[1], QStringLiteral("text"), line.value);
        break;
    case ReportFormLine::Kind::Note:
        read = wordCount(words, 2, 2);
        line.caption = words.value(1);
        break;
    case ReportFormLine::Kind::Barcode:
        read = wordCount(words, 2, 2) && readValue(words[1], QStringLiteral("text"), line.value);
        break;
    }
    // A wrong count has already left its message, which is kept; a value that readValue refused
    // has left none and gets the general one. This works because the problem text is empty when a
    // line begins, as the first failure ends the reading.
    if (!read)
        return m_problem.isEmpty() ? fail(QStringLiteral("\"%1\" is not written as the format says").arg(words[0]))
                                   : false;
    m_definition.lines.push_back(line);
    return true;
}

bool FileReader::line(const QStringList& words)
{
    // Built once and shared by all readers, which is why it holds pointers to members, called on
    // this reader below. The keys must be in lower case for lookUp.
    static const std::map<QString, bool (FileReader::*)(const QStringList&)> handlers{
        {QStringLiteral("query"), &FileReader::query},    {QStringLiteral("page"), &FileReader::page},
        {QStringLiteral("name"), &FileReader::name},
        {QStringLiteral("rows"), &FileReader::rows},
        {QStringLiteral("layout"), &FileReader::layout},  {QStringLiteral("header"), &FileReader::header},
        {QStringLiteral("footer"), &FileReader::footer},  {QStringLiteral("column"), &FileReader::column},
        {QStringLiteral("total"), &FileReader::total},    {QStringLiteral("value"), &FileReader::formLine},
        {QStringLiteral("rule"), &FileReader::formLine},  {QStringLiteral("space"), &FileReader::formLine},
        {QStringLiteral("heading"), &FileReader::formLine}, {QStringLiteral("item"), &FileReader::formLine},
        {QStringLiteral("other"), &FileReader::formLine}, {QStringLiteral("note"), &FileReader::formLine},
        {QStringLiteral("barcode"), &FileReader::formLine},
        {QStringLiteral("captions"), &FileReader::captions},
        {QStringLiteral("scale"), &FileReader::scale},
    };
    if (!m_signed) {
        // The signature must match in letter case too, unlike the keywords. It is accepted once: a
        // second such line is looked up as a keyword and refused.
        if (words.size() != 2 || words[0] != Signature || words[1] != Version)
            return fail(QStringLiteral("the file does not begin with \"kelmora-report 1\""));
        m_signed = true;
        return true;
    }
    bool (FileReader::*handler)(const QStringList&) = nullptr;
    if (!lookUp(handlers, words[0], handler))
        return fail(QStringLiteral("\"%1\" is not a keyword of report files").arg(words[0]));
    return (this->*handler)(words);
}

Result<ReportDefinition> FileReader::read(const QString& content)
{
    const QStringList lines = content.split(u'\n');
    for (qsizetype number = 0; number < lines.size(); ++number) {
        // Trimming also takes the carriage return of files with Windows line ends. A # begins a
        // comment only as the line's first character; further on it is part of a word.
        const QString text = lines[number].trimmed();
        if (text.isEmpty() || text.startsWith(u'#'))
            continue;
        QStringList words;
        // Either step leaves its reason in m_problem. The line number in the message counts blank
        // and comment lines as well, so it matches what an editor shows.
        if (!splitWords(text, words, m_problem) || !line(words))
            return DataError{ReportError::FileRefused, QStringLiteral("The report file %1 cannot be read at line %2: %3.")
                                                           .arg(m_definition.fileName)
                                                           .arg(number + 1)
                                                           .arg(m_problem)};
    }
    const bool table = m_definition.layout == ReportDefinition::Layout::Table;
    QString missing;
    // Any other first line has been refused in line(), so an unsigned file here holds nothing but
    // blanks and comments.
    if (!m_signed)
        missing = QStringLiteral("it is empty");
    else if (m_definition.query.isEmpty() && !m_definition.rowsSupplied)
        missing = QStringLiteral("it has no query");
    else if (table ? m_definition.columns.empty() : m_definition.lines.empty())
        missing = table ? QStringLiteral("its table has no column") : QStringLiteral("its form has no line");
    if (!missing.isEmpty())
        return DataError{ReportError::FileRefused,
                         QStringLiteral("The report file %1 cannot be used: %2.").arg(m_definition.fileName, missing)};
    // Lines of the other layout do not count against a file: a table may hold form lines, and they
    // stay in the definition.
    return m_definition;
}

}  // namespace

QStringList ReportDefinition::namedColumns() const
{
    // A joined value gives each of its columns, and a column printed twice is listed twice. The
    // engine hands this list to the rows completion as the printed columns.
    QStringList names;
    for (const ReportColumn& column : columns)
        names << column.value.columns;
    for (const ReportFormLine& line : lines)
        names << line.value.columns;
    if (!nameColumn.isEmpty())
        names << nameColumn;
    return names;
}

QStringList ReportFiles::searchFolders()
{
    // A folder named by the environment replaces the whole search: a report missing there is not
    // looked for elsewhere.
    const QString chosen = qEnvironmentVariable(FolderVariable);
    if (!chosen.isEmpty())
        return {chosen};
    QStringList folders;
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!userData.isEmpty())
        folders << userData + QStringLiteral("/kelmora/reports");
    // Asking for the program's folder needs the application object to exist.
    const QString programFolder = QCoreApplication::applicationDirPath();
    folders << programFolder + QStringLiteral("/reports");
    folders << QDir::cleanPath(programFolder + u'/' + QLatin1String(KELMORA_REPORTS_RELATIVE));
    folders << QStringLiteral(KELMORA_REPORTS_INSTALLED);
    // Two places can be the same: with the default paths, a program in /usr/local/bin has
    // /usr/local/bin/../share/kelmora/reports, which cleanPath turns into the installed folder.
    // The first of equal entries stays, so the order of search is kept.
    folders.removeDuplicates();
    return folders;
}

Result<QString> ReportFiles::locate(const QString& fileName)
{
    // A name with a separator of either kind, or one that means a folder, is reported as not found
    // without a search, so a name cannot lead out of the search folders.
    const bool plainName = !fileName.isEmpty() && !fileName.contains(u'/') && !fileName.contains(u'\\')
                           && fileName != QLatin1String(".") && fileName != QLatin1String("..");
    if (plainName) {
        // The first folder that has the file wins, so a copy in the user's data folder takes the
        // place of the installed report. A folder of that name is passed over.
        for (const QString& folder : searchFolders()) {
            const QFileInfo file(QDir(folder), fileName);
            if (file.isFile())
                return file.absoluteFilePath();
        }
    }
    return DataError{ReportError::FileMissing, QStringLiteral("The report file \"%1\" cannot be found.").arg(fileName)};
}

Result<ReportDefinition> ReportFiles::read(const QString& fileName)
{
    const Result<QString> path = locate(fileName);
    if (!path.ok())
        return path.error();
    // The file is read anew at each call and nothing is kept, so a changed report file takes
    // effect at the engine's next run.
    QFile file(path.value());
    if (!file.open(QIODevice::ReadOnly))
        return DataError{ReportError::FileUnreadable,
                         QStringLiteral("The report file \"%1\" cannot be opened: %2").arg(fileName, file.errorString())};
    return parse(QString::fromUtf8(file.readAll()), fileName);
}

Result<ReportDefinition> ReportFiles::parse(const QString& content, const QString& fileName)
{
    // A new reader for each file, since the signature mark, the definition and the problem text
    // start out empty only once.
    return FileReader(fileName).read(content);
}
