/*
 * Turns a block of price list lines into offers, writes them for one warehouse in a single
 * transaction, then words the result for the user. BlockOffers parses the lines and keeps one
 * offer per drug, counting the lines it drops in the report. UploadPriceListBlock deletes the
 * block's drugs and inserts the offers in batches. BlockReportText turns the report into the line
 * the upload dialog shows.
 */
#include "offers/price_list_upload.h"

#include "data/acting_member.h"
#include "data/field_text.h"
#include "data/gateway.h"
#include "data/placeholders.h"
#include "offers/offer_store.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The most rows in one INSERT; each row takes eight placeholders, so a full batch binds 160
// values.
constexpr int kRowsPerInsert = 20;

// The valid offers of the lines, one per drug (its last line), counting the rest.
std::vector<PriceListOffer> BlockOffers(const QStringList& lines, BlockReport& report) {
    std::vector<PriceListOffer> offers;
    QHash<QString, std::size_t> byName;
    for (const QString& line : lines) {
        PriceListLine parsed = ParsePriceListLine(line);
        if (const auto* reason = std::get_if<PriceListSkip>(&parsed)) {
            // Empty lines are dropped without being counted in the report.
            if (*reason != PriceListSkip::Empty)
                ++report.skipped[*reason];
            continue;
        }
        auto& offer = std::get<PriceListOffer>(parsed);
        const auto known = byName.constFind(offer.name);
        if (known != byName.constEnd()) {
            ++report.skipped[PriceListSkip::Superseded];
            // A repeated drug replaces the earlier offer in its first position, and each repeat
            // counts once as Superseded: three lines of one drug give one offer and two skips.
            offers[*known] = std::move(offer);
        } else {
            byName.insert(offer.name, offers.size());
            offers.push_back(std::move(offer));
        }
    }
    return offers;
}

} // namespace

int BlockReport::skippedTotal() const {
    int total = 0;
    for (const auto& [reason, count] : skipped)
        total += count;
    return total;
}

// One delete for the whole block, then inserts of many rows each, the statement
// prepared once and run again for every full batch: a block costs a few round trips,
// not two per line. Batches stay small because some drivers look each placeholder up
// by number, at a cost that grows with the square of their count.
BlockReport UploadPriceListBlock(Gateway& gateway, const ActingMember& warehouse,
                                 const QStringList& lines) {
    BlockReport report;
    const std::vector<PriceListOffer> offers = BlockOffers(lines, report);
    // With no valid offer nothing reaches the server, and the report carries only the skips.
    if (offers.empty())
        return report;
    const int count = static_cast<int>(offers.size());
    const QString& storeid = warehouse.number;

    // The store id comes first to match the storeid=? placeholder ahead of the IN list.
    QVariantList names{storeid};
    for (const PriceListOffer& offer : offers)
        names.append(offer.name);
    const QString deleteSql =
        QStringLiteral("DELETE FROM duzozedoopera WHERE storeid=? AND drugname IN (%1)")
            .arg(Placeholders(count, QStringLiteral("?")));
    const auto insertSql = [](int rows) {
        return QStringLiteral("INSERT INTO duzozedoopera (drugname,price,diskout,quant,mohafaza,"
                              "markaz,storeid,storename) VALUES %1")
            .arg(Placeholders(rows, QStringLiteral("(?,?,?,?,?,?,?,?)")));
    };
    std::optional<QString> insertFailure;
    const auto outcome = gateway.transaction([&](Transaction& tx) {
        if (!LockWarehouseOffers(tx, storeid) || !tx.execute(deleteSql, names))
            return false;
        QSqlQuery fullBatch(gateway.database());
        // The full-size statement is prepared only when at least one full batch exists, and once
        // for all of them.
        if (count >= kRowsPerInsert && !fullBatch.prepare(insertSql(kRowsPerInsert))) {
            insertFailure = fullBatch.lastError().text();
            return false;
        }
        for (int first = 0; first < count; first += kRowsPerInsert) {
            // Example: 45 offers go as 20, 20 and 5 rows; the two full batches reuse fullBatch,
            // and the last 5 get their own statement.
            const int rows = std::min(kRowsPerInsert, count - first);
            QSqlQuery rest(gateway.database());
            QSqlQuery& insert = rows == kRowsPerInsert ? fullBatch : rest;
            if (rows < kRowsPerInsert && !rest.prepare(insertSql(rows))) {
                insertFailure = rest.lastError().text();
                return false;
            }
            int at = 0;
            for (int i = first; i < first + rows; ++i) {
                const PriceListOffer& offer = offers[i];
                // Values are bound in the column order of the INSERT, by position across the whole
                // batch: row k of a batch starts at 8k.
                for (const QVariant& value :
                     {QVariant(offer.name), QVariant(offer.price), QVariant(offer.discount),
                      QVariant(offer.quantity), QVariant(warehouse.governorate),
                      QVariant(warehouse.district), QVariant(storeid), QVariant(warehouse.name)})
                    insert.bindValue(at++, value);
            }
            if (!insert.exec()) {
                insertFailure = insert.lastError().text();
                return false;
            }
        }
        return true;
    });
    // A failed insert rolls the block back as a refusal; it is reported here, once.
    if (insertFailure)
        gateway.reportError(*insertFailure);
    // written is the whole offer count only on commit; otherwise the block counts as failed with
    // no partial total.
    if (outcome == Gateway::Outcome::Committed)
        report.written = count;
    else
        report.failed = true;
    return report;
}

namespace {
QString SkipReasonText(PriceListSkip reason) {
    switch (reason) {
    case PriceListSkip::TooFewFields:
        return QStringLiteral("اقل من اربعة حقول");
    case PriceListSkip::ShortName:
        return QStringLiteral("اسم اقصر من 8 حروف");
    case PriceListSkip::NoLetters:
        return QStringLiteral("اسم بلا حروف او ارقام");
    case PriceListSkip::NameTooLong:
        return QStringLiteral("اسم اطول من %1 حرفا").arg(kDrugNameWidth);
    case PriceListSkip::NoPrice:
        return QStringLiteral("بدون سعر");
    case PriceListSkip::NoQuantity:
        return QStringLiteral("بدون كمية");
    case PriceListSkip::NumberTooLarge:
        return QStringLiteral("رقم كبير جدا");
    case PriceListSkip::BadDiscount:
        return QStringLiteral("خصم خارج المدى من 0 الى اقل من 100");
    case PriceListSkip::Superseded:
        return QStringLiteral("مكرر في سطر لاحق");
    // Empty has no text; BlockOffers never counts it, so it never reaches the report.
    case PriceListSkip::Empty:
        break;
    }
    return {};
}
} // namespace

QString BlockReportText(int firstLine, const BlockReport& report) {
    const QString lines = QStringLiteral("السطور %1 الى %2: ")
                              .arg(firstLine)
                              .arg(firstLine + kPriceListBlockSize - 1);
    if (report.failed)
        return lines + QStringLiteral("لم يتم رفع اي صنف لان قاعدة البيانات رفضت المجموعة");
    QString text = lines + QStringLiteral("تم رفع %1 صنف").arg(report.written);
    if (report.skipped.empty())
        return text;
    QStringList reasons;
    // Each reason with its count, joined into one parenthesis after the total of skipped lines.
    for (const auto& [reason, count] : report.skipped)
        reasons.append(QStringLiteral("%1 %2").arg(SkipReasonText(reason)).arg(count));
    return text + QStringLiteral("، وتم تخطي %1 سطر (%2)")
                      .arg(report.skippedTotal())
                      .arg(reasons.join(QStringLiteral("، ")));
}
