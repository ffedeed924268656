#include "engine/data/CultureDateTime.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"

namespace {

constexpr const char* kFallbackCulture = "en_US";
// Longer text is not a date; it is refused before ICU sees it.
constexpr size_t kMaxParseBytes = 256;

// A change date before any year we write: the calendar is Gregorian throughout.
constexpr UDate kPureGregorian = -1.8e17;

constexpr char16_t kNoBreakSpace = 0x00A0;
constexpr char16_t kNarrowNoBreakSpace = 0x202F;

// No-break spaces read as plain spaces.
void PlainSpaces(icu::UnicodeString* s) {
    s->findAndReplace(icu::UnicodeString(kNarrowNoBreakSpace), icu::UnicodeString(u' '));
    s->findAndReplace(icu::UnicodeString(kNoBreakSpace), icu::UnicodeString(u' '));
}

// A formatter of the culture's short date and medium time (to the second,
// no zone) on the UTC clock, so the wall-clock fields pass through unchanged.
std::unique_ptr<icu::DateFormat> MakeFormat(const icu::Locale& locale) {
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kShort, icu::DateFormat::kMedium, locale));
    if (!format) return nullptr;
    std::unique_ptr<icu::Calendar> calendar(format->getCalendar()->clone());
    calendar->setTimeZone(*icu::TimeZone::getGMT());
    if (auto* gregorian = dynamic_cast<icu::GregorianCalendar*>(calendar.get())) {
        // Proleptic Gregorian, like LocalDateTime, for every year.
        UErrorCode status = U_ZERO_ERROR;
        gregorian->setGregorianChange(kPureGregorian, status);
    }
    format->adoptCalendar(calendar.release());
    return format;
}

std::string Language(const icu::Locale& locale) {
    return locale.getLanguage();
}

// Seconds between the UTC epoch and `t` read as a UTC time, in ICU's unit.
UDate ToUDate(const LocalDateTime& t) {
    return static_cast<UDate>(t.ToSeconds()) * 1000.0;
}

}  // namespace

struct CultureDateTime::Formats {
    std::unique_ptr<icu::DateFormat> writer;
    std::unique_ptr<icu::DateFormat> reader;  // strict, with plain spaces in its pattern
};

CultureDateTime::CultureDateTime(std::string_view culture)
    : culture_(NormalizeCultureName(culture)), formats_(std::make_unique<Formats>()) {
    icu::Locale locale(culture_.c_str());
    std::unique_ptr<icu::DateFormat> writer = locale.isBogus() ? nullptr : MakeFormat(locale);
    if (writer) {
        // ICU quietly falls back to the process default for cultures it has
        // no data for; that is not the culture asked for.
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale valid = writer->getLocale(ULOC_VALID_LOCALE, status);
        const std::string got = Language(valid);
        if (U_FAILURE(status) || got.empty() || got == "root" ||
            (got != Language(locale) && got == Language(icu::Locale::getDefault()))) {
            writer.reset();
        }
    }
    if (!writer) {
        Log::Warningf("Culture \"{}\" has no date and time formats; using {}", culture_, kFallbackCulture);
        culture_ = kFallbackCulture;
        writer = MakeFormat(icu::Locale(kFallbackCulture));
    }
    if (!writer) {
        Log::Error("No date and time formats are available; dates cannot be written or read");
        return;
    }

    std::unique_ptr<icu::DateFormat> reader(writer->clone());
    if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(reader.get())) {
        icu::UnicodeString pattern;
        simple->toPattern(pattern);
        PlainSpaces(&pattern);
        simple->applyPattern(pattern);
    }
    reader->setLenient(false);
    formats_->writer = std::move(writer);
    formats_->reader = std::move(reader);
}

CultureDateTime::~CultureDateTime() = default;

std::string CultureDateTime::Format(const LocalDateTime& t) const {
    if (!formats_->writer || !t.IsValid()) return std::string();
    icu::UnicodeString text;
    formats_->writer->format(ToUDate(t), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::optional<LocalDateTime> CultureDateTime::Parse(std::string_view text) const {
    if (!formats_->reader || text.empty() || text.size() > kMaxParseBytes) return std::nullopt;
    icu::UnicodeString input =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    PlainSpaces(&input);
    icu::ParsePosition position(0);
    UDate when = formats_->reader->parse(input, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    if (!std::isfinite(when)) return std::nullopt;
    double seconds = std::floor(when / 1000.0);
    if (std::fabs(seconds) > 1e15) return std::nullopt;
    LocalDateTime t = LocalDateTime::FromSeconds(static_cast<int64_t>(seconds));
    if (t.ToSeconds() != static_cast<int64_t>(seconds)) return std::nullopt;  // outside years 1 to 9999
    return t;
}

std::string CultureDateTime::NormalizeCultureName(std::string_view name) {
    size_t end = name.find_first_of(".@");
    if (end != std::string_view::npos) name = name.substr(0, end);
    std::string out(name);
    for (char& c : out) {
        if (c == '-') c = '_';
    }
    if (out.empty() || out == "C" || out == "POSIX") return kFallbackCulture;
    return out;
}

std::string CultureDateTime::DeviceCulture() {
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        if (const char* value = std::getenv(variable); value && *value) return NormalizeCultureName(value);
    }
    return kFallbackCulture;
}

namespace {

std::string& ChosenCulture() {
    static std::string chosen;
    return chosen;
}

std::unique_ptr<CultureDateTime>& CurrentFormats() {
    static std::unique_ptr<CultureDateTime> current;
    return current;
}

}  // namespace

const CultureDateTime& CultureDateTime::Current() {
    std::unique_ptr<CultureDateTime>& current = CurrentFormats();
    if (!current) {
        const std::string& chosen = ChosenCulture();
        current = std::make_unique<CultureDateTime>(chosen.empty() ? DeviceCulture() : chosen);
    }
    return *current;
}

void CultureDateTime::SetCurrentCulture(std::string_view culture) {
    ChosenCulture() = std::string(culture);
    CurrentFormats().reset();
}
