// Dates and times written and read in a culture's own text form.
//
// The general form is the culture's short date followed by its time to the
// whole second, without a time zone: "12/24/26, 10:00:00 AM" in en_US,
// "24/12/2026, 10:00:00" in en_GB, "24.12.26, 10:00:00" in de_DE,
// "2026/12/24 10:00:00" in ja_JP. Parse reads back exactly what Format wrote
// and refuses anything else, such as text in another culture's form. The
// no-break spaces some cultures put in the text (before AM/PM, for one) and a
// plain space are read alike, so text written by a library that used either
// still reads back.
//
// Cultures with a two-digit year in their short date (en_US, de_DE) read the
// year back within the culture's usual century window around the present.
//
// The device's culture comes from LC_ALL, else LC_TIME, else LANG; "C",
// "POSIX" and no setting at all mean en_US. A culture without date formats
// of its own falls back to en_US (logged).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/data/LocalDateTime.h"

class CultureDateTime {
  public:
    // The culture named like "de_DE" or "de_DE.UTF-8@euro"; the encoding and
    // modifier are ignored.
    explicit CultureDateTime(std::string_view culture);
    ~CultureDateTime();
    CultureDateTime(const CultureDateTime&) = delete;
    CultureDateTime& operator=(const CultureDateTime&) = delete;

    // The culture in use, such as "de_DE" (after any fallback).
    const std::string& Culture() const { return culture_; }

    // The general date-and-time text of `t` (UTF-8); empty for an invalid `t`.
    std::string Format(const LocalDateTime& t) const;
    // The date and time in `text`, which must be entirely in this culture's
    // general form; empty otherwise.
    std::optional<LocalDateTime> Parse(std::string_view text) const;

    // "de_DE.UTF-8@euro" -> "de_DE", "de-DE" -> "de_DE"; "", "C", "POSIX" and
    // "C.UTF-8" -> "en_US".
    static std::string NormalizeCultureName(std::string_view name);
    // The device's culture from the environment, normalized.
    static std::string DeviceCulture();

    // The game's current culture: the device's, unless a setting chose one.
    // Game thread only; do not keep the reference past SetCurrentCulture.
    static const CultureDateTime& Current();
    // Chooses the current culture; an empty name goes back to the device's.
    static void SetCurrentCulture(std::string_view culture);

  private:
    struct Formats;

    std::string culture_;
    std::unique_ptr<Formats> formats_;
};
