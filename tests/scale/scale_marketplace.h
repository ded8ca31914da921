#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The small, busy marketplace of the scale suite: a few offers with scarce stock that
// every pharmacy orders from while their warehouses republish them and prepare the
// lines, and a few surplus postings of one member that all the others reserve.
namespace scale {

inline const QString kGovernorate = QStringLiteral("القاهرة");
inline const QString kDistrict = QStringLiteral("مدينة نصر");
// The search fragment that lists every offer of the marketplace.
inline const QString kSearchWord = QStringLiteral("اوجمنتين");

struct ScaleOffer {
    QString warehouse; // the warehouse's account number
    QString warehouseName;
    QString drug;
    double price = 0;
    double discount = 0;
};

inline const std::vector<ScaleOffer>& Offers() {
    static const std::vector<ScaleOffer> offers{
        {QStringLiteral("2001"), QStringLiteral("مخزن الامل"),
         QStringLiteral("اوجمنتين 1 جم اقراص"), 98, 12},
        {QStringLiteral("2001"), QStringLiteral("مخزن الامل"),
         QStringLiteral("اوجمنتين 625 مجم اقراص"), 74, 10},
        {QStringLiteral("2001"), QStringLiteral("مخزن الامل"), QStringLiteral("اوجمنتين شراب 457"),
         45, 8},
        {QStringLiteral("2002"), QStringLiteral("مخزن النيل"),
         QStringLiteral("اوجمنتين 1 جم اقراص"), 98, 14},
        {QStringLiteral("2002"), QStringLiteral("مخزن النيل"),
         QStringLiteral("اوجمنتين 625 مجم اقراص"), 74, 9},
        {QStringLiteral("2002"), QStringLiteral("مخزن النيل"), QStringLiteral("اوجمنتين شراب 457"),
         45, 11},
    };
    return offers;
}

// The member whose surplus postings everybody reserves, and the drugs posted.
inline const QString kPoster = QStringLiteral("1999");
inline const QString kPosterName = QStringLiteral("صيدلية الراكد");
inline const QStringList& SurplusDrugs() {
    static const QStringList drugs{QStringLiteral("فولتارين 50 مجم"),
                                   QStringLiteral("كونكور 5 مجم"), QStringLiteral("نكسيوم 40 مجم")};
    return drugs;
}

// Account numbers of equal length, so that no number ends another.
inline QString PharmacyNumber(int i) {
    return QString::number(1100 + i);
}
inline QString MemberNumber(int i) {
    return QString::number(1300 + i);
}

// The worker's summary line starts with this word; its fields are "key=value".
inline const QString kSummaryWord = QStringLiteral("SUMMARY");
// A placed order the server must still hold: "LAST warehouse|drug|stamp".
inline const QString kLastPlacedWord = QStringLiteral("LAST");
// A reservation that landed: "RESERVED drug".
inline const QString kReservedWord = QStringLiteral("RESERVED");
// An action whose answer did not match what the server holds, with the details.
inline const QString kMismatchWord = QStringLiteral("MISMATCH");

} // namespace scale
