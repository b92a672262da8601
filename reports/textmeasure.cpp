/*
 * Estimates text widths from cached glyph advances and pair kerning, so that long reports need few
 * full measurements. Both estimates feed one summing loop, which asks for an advance before any
 * kerning and gives up at the first character that is not plain. The line-fitting test trusts the
 * estimate when it is clear of the limit and measures the text itself only near it. Const methods
 * fill the caches without a lock, so one object serves one thread at a time.
 */
#include "textmeasure.h"

#include <cmath>
#include <limits>

namespace {
constexpr char32_t PlainEnd = 0x0500;
constexpr int AsciiPairs = 96;
// NaN marks an empty slot because zero and negative values are real results: kerning may be
// either, and an advance of -1 means not plain.
constexpr float NotMeasured = std::numeric_limits<float>::quiet_NaN();
// A text whose width lies this close to the room is measured exactly.
constexpr double BoundaryUnits = 0.01;

// Characters drawn one after the other without shaping: controls,
// combining marks and the soft hyphen are left to the full measure.
bool plainCharacter(char32_t character)
{
    if (character < 0x20)
        return false;
    if (character < 0x7F)
        return true;
    if (character < 0xA0 || character == 0xAD)
        return false;
    if (character < 0x0300)
        return true;
    if (character < 0x0370)
        return false;
    // These combining marks lie inside the otherwise plain Cyrillic range.
    if (character >= 0x0483 && character <= 0x0489)
        return false;
    return character < PlainEnd;
}

QString textOf(char32_t first, char32_t second = 0)
{
    const char32_t characters[] = {first, second};
    return QString::fromUcs4(characters, second ? 2 : 1);
}
}  // namespace

TextMeasure::TextMeasure(ReportDocument::Style style, double scale)
    : m_metrics(ReportDocument::font(style, scale)), m_primary(QRawFont::fromFont(ReportDocument::font(style, scale))),
      m_advances(PlainEnd, NotMeasured), m_asciiKerning(AsciiPairs * AsciiPairs, NotMeasured)
{
}

double TextMeasure::advance(char32_t character) const
{
    if (!plainCharacter(character))
        return -1;
    // The plain check above also keeps this index below PlainEnd, the size of the table. A
    // character the font lacks is stored as -1, so it is looked up only once.
    float& advance = m_advances[character];
    if (std::isnan(advance))
        advance = m_primary.supportsCharacter(character) ? float(m_metrics.horizontalAdvance(textOf(character))) : -1;
    return advance;
}

// Both characters must already have a non-negative advance; a -1 would distort the difference, and
// a code below 0x20 would index outside the table.
double TextMeasure::kerning(char32_t left, char32_t right) const
{
    const auto measure = [&] {
        return float(m_metrics.horizontalAdvance(textOf(left, right)) - advance(left) - advance(right));
    };
    if (left < 0x80 && right < 0x80) {
        // Rows and columns start at the space: "A" (0x41) before "V" (0x56) is slot 33 * 96 + 54 =
        // 3222.
        float& kerning = m_asciiKerning[std::size_t(left - 0x20) * AsciiPairs + (right - 0x20)];
        if (std::isnan(kerning))
            kerning = measure();
        return kerning;
    }
    // Plain characters lie below PlainEnd, so each fits its 16 bits and no two pairs share a key.
    const quint32 pair = quint32(left) << 16 | quint32(right);
    auto found = m_kerning.constFind(pair);
    if (found == m_kerning.constEnd())
        found = m_kerning.insert(pair, measure());
    return *found;
}

// The sum of the characters' advances and of their kerning; nothing when
// a character is not plain (codeOf gives nothing, or advance says so).
template <typename Units, typename CodeOf>
std::optional<double> TextMeasure::summedWidth(const Units& units, CodeOf codeOf) const
{
    double width = 0;
    // Zero stands for no left neighbour; it is a control character, so it never passes as plain.
    // An empty text gives width 0.
    char32_t previous = 0;
    for (const auto unit : units) {
        const std::optional<char32_t> character = codeOf(unit);
        if (!character)
            return std::nullopt;
        const double own = advance(*character);
        if (own < 0)
            return std::nullopt;
        width += own;
        if (previous)
            width += kerning(previous, *character);
        previous = *character;
    }
    return width;
}

std::optional<double> TextMeasure::estimate(QStringView text) const
{
    // Surrogate halves lie above PlainEnd, so a text holding one gets no estimate.
    return summedWidth(text, [](QChar unit) { return std::optional<char32_t>(unit.unicode()); });
}

std::optional<double> TextMeasure::estimateAscii(QByteArrayView bytes) const
{
    return summedWidth(bytes, [](char byte) {
        // Without the cast, a signed char would turn bytes from 0x80 up into huge values.
        const char32_t character = uchar(byte);
        return character < 0x80 ? std::optional(character) : std::nullopt;
    });
}

bool TextMeasure::uniformFigures() const
{
    if (m_uniformFigures)
        return *m_uniformFigures;
    constexpr double Tolerance = 1e-3;  // units: far below a printer's dot
    static const char Figures[] = "0123456789.-/";
    bool uniform = advance(U'0') > 0;
    for (const char digit : QByteArrayView("123456789"))
        uniform = uniform && std::abs(advance(char32_t(digit)) - advance(U'0')) < Tolerance;
    for (const char left : QByteArrayView(Figures)) {
        for (const char right : QByteArrayView(Figures))
            uniform = uniform && advance(char32_t(left)) > 0
                      && std::abs(kerning(char32_t(left), char32_t(right))) < Tolerance;
    }
    m_uniformFigures = uniform;
    return uniform;
}

bool TextMeasure::fitsOneLine(const QString& text, double width) const
{
    const std::optional<double> estimated = estimate(text);
    if (!estimated)
        return false;
    // For a width of 100, an estimate of 97 fits (99.91) and one of 104 does not (100.88 after the
    // slack is taken off); 98 falls between and is measured exactly.
    if (*estimated * (1 + EstimateSlack) < width)
        return true;
    if (*estimated * (1 - EstimateSlack) > width)
        return false;
    return exact(text) < width - BoundaryUnits;
}
