/*
 * Puts a plain Arabic explanation in front of a driver's connection error when the error contains
 * the words of one entry of a fixed table. The result is the explanation, a newline, then the
 * driver's text unchanged; an error matching no entry comes back as it is.
 */
#include "data/connection_failure.h"

#include <array>

namespace {

struct KnownFailure {
    QLatin1String driverWords; // as libpq words it
    QString explanation;
};

const std::array<KnownFailure, 5>& KnownFailures() {
    static const std::array<KnownFailure, 5> failures{{
        {QLatin1String("Connection refused"),
         QStringLiteral("خادم قاعدة البيانات لا يرد: تاكد انه يعمل وان عنوانه (server) ومنفذه "
                        "(port) في ملف الاعدادات صحيحان، ثم حاول مرة اخرى.")},
        {QLatin1String("server does not support SSL, but SSL was required"),
         QStringLiteral("خادم قاعدة البيانات لا يقبل الاتصال المشفر، والاعداد sslmode يطلبه: لم "
                        "يتم الاتصال. اطلب من مسؤول الخادم تفعيل التشفير (ssl).")},
        {QLatin1String("certificate verify failed"),
         QStringLiteral("شهادة خادم قاعدة البيانات غير موقعة من الجهة المذكورة في الاعداد "
                        "sslrootcert: قد لا يكون هذا هو الخادم الصحيح، فلم يتم الاتصال.")},
        {QLatin1String("does not match host name"),
         QStringLiteral("شهادة خادم قاعدة البيانات لا تخص الاسم المكتوب في الاعداد server: قد لا "
                        "يكون هذا هو الخادم الصحيح، فلم يتم الاتصال.")},
        {QLatin1String("root certificate file"),
         QStringLiteral("ملف الجهة الموقعة على شهادة الخادم (الاعداد sslrootcert) غير موجود او "
                        "لا يمكن قراءته: لم يتم الاتصال.")},
    }};
    return failures;
}

} // namespace

QString ExplainConnectionFailure(const QString& description) {
    // Entries are tried in table order and the first whose words appear anywhere in the
    // description wins, so at most one explanation is added. The comparison is case-sensitive, so
    // the words must match the driver's exact casing.
    for (const KnownFailure& failure : KnownFailures()) {
        if (description.contains(failure.driverWords))
            return failure.explanation + QLatin1Char('\n') + description;
    }
    return description;
}
