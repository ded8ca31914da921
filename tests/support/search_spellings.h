#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Names stored as warehouses and the catalogue write them, in several spellings of the
// same drugs, and what each typed text must find among them (all others must not be
// found). Shared by the searches of every backend and window.
inline const QStringList& SpellingNames() {
    static const QStringList names{
        QStringLiteral("أموكسيل ٥٠٠ مجم"), QStringLiteral("اموكسيل 250 شراب"),
        QStringLiteral("إموكسيـل نقط"),    QStringLiteral("رانى فوار"),
        QStringLiteral("راني اقراص"),      QStringLiteral("فيتامين سي فوارة"),
        QStringLiteral("كونجِستال"),        QStringLiteral("PANADOL Extra"),
        QStringLiteral("مسكن 100مجم"),     QStringLiteral("آمون ۷۵ مجم")};
    return names;
}

struct SpellingCase {
    QString typed;
    QStringList found; // sorted
};

inline QStringList SortedNames(QStringList names) {
    names.sort();
    return names;
}

// Plain text: every spelling of a name finds every other spelling.
inline std::vector<SpellingCase> SpellingCases() {
    const QStringList& n = SpellingNames();
    const QStringList amoxil = SortedNames({n[0], n[1], n[2]});
    const QStringList rani = SortedNames({n[3], n[4]});
    return {
        {QStringLiteral("اموكسيل"), amoxil},
        {QStringLiteral("أموكسيل"), amoxil},
        {QStringLiteral("إموكسيل"), amoxil},
        {QStringLiteral("موكسيـل"), amoxil}, // a typed tatweel
        {QStringLiteral("راني"), rani},
        {QStringLiteral("رانى"), rani},
        {QStringLiteral("راتي"), {}},
        {QStringLiteral("فواره"), {n[5]}},
        {QStringLiteral("فوارة"), {n[5]}},
        {QStringLiteral("كونجستال"), {n[6]}},
        {QStringLiteral("كونجَستال"), {n[6]}}, // another vowel mark typed
        {QStringLiteral("٥٠٠"), {n[0]}},
        {QStringLiteral("500"), {n[0]}},
        {QStringLiteral("٢٥٠"), {n[1]}},
        {QStringLiteral("75"), {n[9]}},
        {QStringLiteral("امون"), {n[9]}},
        {QStringLiteral("panadol"), {n[7]}},
        {QStringLiteral("Panadol EXTRA"), {n[7]}},
    };
}

// The discount search's wildcards keep their meaning: "_" one character, "%" any run,
// and the words must come in the typed order.
inline std::vector<SpellingCase> LikeSpellingCases() {
    const QStringList& n = SpellingNames();
    return {
        {QStringLiteral("اموكسيل شراب"), {n[1]}},
        {QStringLiteral("شراب اموكسيل"), {}},
        {QStringLiteral("ر_ني"), SortedNames({n[3], n[4]})},
        {QStringLiteral("رانى_ف"), {n[3]}},
        {QStringLiteral("أموكسيل%مجم"), {n[0]}},
        {QStringLiteral("اموكسيل _50"), SortedNames({n[0], n[1]})},
        {QStringLiteral("%٠٠مجم"), {n[8]}},
    };
}

// The picker's wildcards keep theirs: "?" one character, "*" any run, "#" a digit,
// "[...]" a set.
inline std::vector<SpellingCase> PickerSpellingCases() {
    const QStringList& n = SpellingNames();
    return {
        {QStringLiteral("ر?ني"), SortedNames({n[3], n[4]})},
        {QStringLiteral("[أإ]موكسيل"), SortedNames({n[0], n[1], n[2]})},
        {QStringLiteral("[٥]00"), {n[0]}},
        {QStringLiteral("#٠٠"), SortedNames({n[0], n[8]})},
        {QStringLiteral("أموكسيل*مجم"), {n[0]}},
        {QStringLiteral("شراب*اموكسيل"), {}},
        {QStringLiteral("?ANADOL"), {n[7]}},
        {QStringLiteral("[!ر]اني"), {}},
    };
}
