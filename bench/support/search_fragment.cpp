/*
 * Finds a search word for a governorate. It counts, over all of the governorate's offers, how many
 * drug names contain each all-letter word of four or more characters. It then returns the word
 * whose share of offers lies closest to 1%. It returns an empty string when there are no offers or
 * no such word.
 */
#include "support/search_fragment.h"

#include "data/field_text.h"
#include "data/gateway.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <map>

QString FragmentNearOnePercent(const QString& governorate) {
    std::map<QString, int> words;
    int offers = 0;
    if (auto query =
            SelectSql(QStringLiteral("SELECT drugname FROM duzozedoopera WHERE mohafaza = ?"),
                      {governorate})) {
        while (query->next()) {
            ++offers;
            QStringList seen = FieldText(query->value(0)).toLower().split(QLatin1Char(' '));
            // Only one occurrence per name is kept, so counts are offers, not occurrences.
            seen.removeDuplicates();
            for (const QString& word : seen) {
                if (word.size() >= 4 &&
                    std::all_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); }))
                    ++words[word];
            }
        }
    }
    QString best;
    double bestDistance = 1;
    for (const auto& [word, count] : words) {
        // With 2,000 offers, a word found in 23 of them scores |0.0115 − 0.01| = 0.0015. The max
        // guards against dividing by zero. The comparison is strict and the map iterates in
        // QString order, so on a tie the first word wins.
        const double distance = std::abs(double(count) / std::max(offers, 1) - 0.01);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = word;
        }
    }
    return best;
}
