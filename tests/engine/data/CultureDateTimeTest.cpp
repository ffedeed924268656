/*
 * Checks the text form of a date and time in several cultures, in both directions. Format turns a
 * LocalDateTime into text and Parse must give the same moment back, while text in another
 * culture's form, or with anything missing or added, must give no value. The later tests cover how
 * the culture is chosen: from a raw name, from the environment variables, by an explicit setting,
 * or by falling back to en_US. The current culture is shared static state, unlike the objects the
 * other tests build for themselves.
 */
#include "engine/data/CultureDateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "support/ScopedEnv.h"

namespace {

using T = LocalDateTime;

// Each of these is paired with each of the others as writer and reader, so a culture added here
// must have a form that the rest cannot read.
const char* const kCultures[] = {"en_US", "en_GB", "de_DE", "ja_JP"};

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would be found at each position and
// the loop would not end.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
    return s;
}

TEST(CultureDateTime, WritesTheShortDateAndTheTimeToTheSecond) {
    const T t = T::Make(2026, 12, 24, 10, 0, 0);
    // Single-digit day and month and an evening hour bring out the differences: en_US writes
    // 1/2/26 and 9:05:09 PM, de_DE pads to 02.01.26 and keeps 21.
    const T evening = T::Make(2026, 1, 2, 21, 5, 9);
    struct Case {
        const char* culture;
        const char* morning;
        const char* evening;
    };
    const Case cases[] = {
        {"en_US", "12/24/26, 10:00:00\u202fAM", "1/2/26, 9:05:09\u202fPM"},
        {"en_GB", "24/12/2026, 10:00:00", "02/01/2026, 21:05:09"},
        {"de_DE", "24.12.26, 10:00:00", "02.01.26, 21:05:09"},
        {"ja_JP", "2026/12/24 10:00:00", "2026/01/02 21:05:09"},
    };
    for (const Case& c : cases) {
        CultureDateTime culture(c.culture);
        EXPECT_EQ(culture.Culture(), c.culture);
        EXPECT_EQ(culture.Format(t), c.morning) << c.culture;
        EXPECT_EQ(culture.Format(evening), c.evening) << c.culture;
    }
}

TEST(CultureDateTime, ReadsBackExactlyWhatItWrote) {
    // Midnight, noon and the minutes around them are where a 12-hour clock goes wrong most easily,
    // as 12 AM is hour 0 and 12 PM is hour 12. The years stay close to the present because some
    // cultures write just two digits of them.
    const T moments[] = {
        T::Make(2026, 12, 24, 10, 0, 0),  T::Make(2026, 1, 1, 0, 0, 0),    T::Make(2026, 6, 30, 12, 0, 0),
        T::Make(2024, 2, 29, 23, 59, 59), T::Make(2025, 11, 5, 12, 59, 1), T::Make(2030, 3, 9, 0, 0, 1),
    };
    for (const char* name :
         {"en_US", "en_GB", "de_DE", "ja_JP", "fr_FR", "es_MX", "ko_KR", "ar_EG", "th_TH"}) {
        CultureDateTime culture(name);
        for (const T& t : moments) {
            const std::string text = culture.Format(t);
            ASSERT_FALSE(text.empty()) << name;
            std::optional<T> back = culture.Parse(text);
            ASSERT_TRUE(back) << name << " could not read \"" << text << "\"";
            EXPECT_EQ(*back, t) << name << " \"" << text << "\"";
        }
    }
}

TEST(CultureDateTime, FourDigitYearCulturesKeepTheCentury) {
    for (const char* name : {"en_GB", "ja_JP"}) {
        CultureDateTime culture(name);
        // 10 October 1582 lies in the days skipped when the Gregorian calendar was introduced. It
        // must survive here, so the calendar has to run back without that gap.
        for (const T& t : {T::Make(1, 1, 1), T::Make(1582, 10, 10, 8, 0, 0), T::Make(1900, 3, 1),
                           T::Make(9999, 12, 31, 23, 59, 59)}) {
            // An empty optional never equals a moment, so a failed Parse fails this check too.
            EXPECT_EQ(culture.Parse(culture.Format(t)), t) << name << " " << t.ToIso();
        }
    }
}

TEST(CultureDateTime, NoBreakSpacesAndPlainSpacesReadAlike) {
    CultureDateTime us("en_US");
    const T t = T::Make(2026, 12, 24, 22, 30, 0);
    const std::string written = us.Format(t);
    // Without this character in the text the replacements below would change nothing and prove
    // nothing.
    ASSERT_NE(written.find("\u202f"), std::string::npos) << "this library writes a narrow no-break space";
    EXPECT_EQ(us.Parse(Replace(written, "\u202f", " ")), t);
    EXPECT_EQ(us.Parse(Replace(written, "\u202f", "\u00a0")), t);
    EXPECT_EQ(us.Parse("12/24/26, 10:30:00 PM"), t);
}

TEST(CultureDateTime, TextOfAnotherCultureDoesNotRead) {
    // 2 January and 6 May can be read with day and month swapped, and 07:08:09 looks the same on a
    // 12-hour and a 24-hour clock apart from the AM mark.
    const T moments[] = {T::Make(2026, 12, 24, 10, 0, 0), T::Make(2026, 1, 2, 21, 5, 9),
                         T::Make(2026, 5, 6, 7, 8, 9)};
    for (const T& t : moments) {
        for (const char* writer : kCultures) {
            const std::string text = CultureDateTime(writer).Format(t);
            for (const char* reader : kCultures) {
                // One side is made a std::string so that the characters are compared and not the
                // two pointers.
                if (std::string(reader) == writer) continue;
                EXPECT_FALSE(CultureDateTime(reader).Parse(text))
                    << reader << " read " << writer << "'s \"" << text << "\"";
            }
        }
    }
}

TEST(CultureDateTime, AnythingButTheWholeFormFails) {
    CultureDateTime de("de_DE");
    // Shows that the full form does read, so the failures below come from what was changed in it.
    ASSERT_TRUE(de.Parse("24.12.26, 10:00:00"));
    // The elements are std::string because the last text ends in a NUL byte: its form has 18
    // characters, and the length 19 keeps the NUL in. 29.02.26 fails because 2026 is not a leap
    // year.
    for (const std::string& text : std::initializer_list<std::string>{
             "", " ", "24.12.26", "10:00:00", "24.12.26, 10:00", "24.12.26, 10:00:00 extra",
             "x24.12.26, 10:00:00", "24.12.26,10:00:00x", "32.12.26, 10:00:00", "24.13.26, 10:00:00",
             "29.02.26, 10:00:00", "24.12.26, 25:00:00", "24.12.26, 10:61:00", "2026-12-24T10:00:00",
             "\xff\xfe", std::string(300, '1'), std::string("24.12.26, 10:00:00\0", 19)}) {
        EXPECT_FALSE(de.Parse(text)) << "\"" << text << "\"";
    }
}

TEST(CultureDateTime, CultureNamesFromTheEnvironmentAreNormalized) {
    struct Case {
        const char* raw;
        const char* culture;
    };
    // The encoding after the dot and the modifier after @ are cut off, a hyphen becomes an
    // underscore, and the C and POSIX locales stand for en_US.
    const Case cases[] = {
        {"de_DE.UTF-8", "de_DE"}, {"de_DE.UTF-8@euro", "de_DE"}, {"en_GB", "en_GB"}, {"ja-JP", "ja_JP"},
        {"C", "en_US"},           {"C.UTF-8", "en_US"},          {"POSIX", "en_US"}, {"", "en_US"},
    };
    for (const Case& c : cases) EXPECT_EQ(CultureDateTime::NormalizeCultureName(c.raw), c.culture) << c.raw;
}

TEST(CultureDateTime, TheDeviceCultureComesFromLcAllThenLcTimeThenLang) {
    struct Case {
        const char *all, *time, *lang, *culture;
    };
    // C and POSIX count as a choice and end the search: LC_ALL=C gives en_US although LC_TIME
    // names ja_JP.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "en_US"},
        {nullptr, nullptr, "de_DE.UTF-8", "de_DE"},
        {nullptr, "ja_JP.UTF-8", "de_DE.UTF-8", "ja_JP"},
        {"en_GB.UTF-8", "ja_JP.UTF-8", "de_DE.UTF-8", "en_GB"},
        {"", "", "de_DE", "de_DE"},
        {"C", "ja_JP", "de_DE", "en_US"},
        {nullptr, "POSIX", "de_DE", "en_US"},
    };
    for (const Case& c : cases) {
        // All three variables are handled in each case, so the result does not depend on the
        // environment the tests run in.
        ScopedEnv all("LC_ALL", c.all), time("LC_TIME", c.time), lang("LANG", c.lang);
        EXPECT_EQ(CultureDateTime::DeviceCulture(), c.culture) << (c.lang ? c.lang : "-");
    }
}

TEST(CultureDateTime, ACultureWithoutFormatsFallsBackToEnUs) {
    for (const char* name : {"xx_YY", "zz", "qq_QQ.UTF-8"}) {
        // The capture is opened before the constructor, since the message must be there by the
        // time Culture() has answered.
        LogCapture log;
        CultureDateTime culture(name);
        EXPECT_EQ(culture.Culture(), "en_US") << name;
        EXPECT_TRUE(log.Contains("has no date and time formats")) << name;
        EXPECT_EQ(culture.Format(T::Make(2026, 12, 24, 10, 0, 0)), "12/24/26, 10:00:00\u202fAM");
    }
}

TEST(CultureDateTime, TheCurrentCultureIsTheDevicesUnlessSet) {
    // LC_ALL alone is enough to fix the device culture, as it goes before LC_TIME and LANG.
    ScopedEnv all("LC_ALL", "de_DE.UTF-8");
    CultureDateTime::SetCurrentCulture("");
    EXPECT_EQ(CultureDateTime::Current().Culture(), "de_DE");
    CultureDateTime::SetCurrentCulture("ja_JP");
    EXPECT_EQ(CultureDateTime::Current().Culture(), "ja_JP");
    EXPECT_EQ(CultureDateTime::Current().Format(T::Make(2026, 12, 24, 10, 0, 0)), "2026/12/24 10:00:00");
    CultureDateTime::SetCurrentCulture("");
    EXPECT_EQ(CultureDateTime::Current().Culture(), "de_DE");
}

TEST(CultureDateTime, AnInvalidMomentWritesNothing) {
    // Make does not refuse 30 February; it hands back a value that Format then declines to write.
    EXPECT_EQ(CultureDateTime("en_US").Format(T::Make(2026, 2, 30)), "");
}

}  // namespace
