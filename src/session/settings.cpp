/*
 * Finds, creates and reads the program's INI settings file into the AppSettings that Settings()
 * hands out. SettingsFilePath picks the file. LoadSettings writes a default file when none exists,
 * then has ReadSettingsFile check it key by key. The first problem comes back as a message naming
 * the key and the file. Reading goes into a local AppSettings that replaces Settings() only when
 * every check passes, so a broken file leaves the settings in force unchanged. The config and data
 * folders are created on each call that asks for them.
 */
#include "session/settings.h"

#include "util/log_categories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>

// A function-local static, built on the first call. LoadSettings and tests replace its contents by
// assignment, so references taken earlier stay valid.
AppSettings& Settings() {
    static AppSettings settings;
    return settings;
}

namespace {
// The path that UseSettingsFile chose. It is empty until then, and setting it back to empty
// returns to the default lookup.
QString& ChosenSettingsFile() {
    static QString path;
    return path;
}
} // namespace

void UseSettingsFile(const QString& path) {
    ChosenSettingsFile() = path;
}

// The first match wins: a chosen path beats the environment variable, which beats the default. A
// variable set to an empty text counts as unset here.
QString SettingsFilePath() {
    if (!ChosenSettingsFile().isEmpty())
        return ChosenSettingsFile();
    const QString overridden = qEnvironmentVariable("RUKNA_CONFIG");
    if (!overridden.isEmpty())
        return overridden;
    return ConfigFolder() + QStringLiteral("/rukna.ini");
}

QString ConfigFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(folder);
    return folder;
}

QString DataFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return folder;
}

QString LogFilePath() {
    return DataFolder() + QStringLiteral("/rukna.log");
}

namespace {

QString DefaultSqlitePath() {
    return DataFolder() + QStringLiteral("/rukna.sqlite");
}

// Writes every key that ReadSettingsFile reads except database/transaction_pooling, which the
// reader takes as false when it is absent. The SQLite path is written as a full path built from
// the data folder at the time of writing.
void WriteDefaults(QSettings& file) {
    file.setValue(QStringLiteral("database/backend"), QStringLiteral("sqlite"));
    file.setValue(QStringLiteral("database/sqlite_path"), DefaultSqlitePath());
    file.setValue(QStringLiteral("database/server"), QString());
    file.setValue(QStringLiteral("database/port"), 0);
    file.setValue(QStringLiteral("database/name"), QStringLiteral("rukna"));
    file.setValue(QStringLiteral("database/user"), QString());
    file.setValue(QStringLiteral("database/password"), QString());
#ifdef Q_OS_WIN
    file.setValue(QStringLiteral("database/odbc_driver"), QStringLiteral("SQL Server"));
#else
    file.setValue(QStringLiteral("database/odbc_driver"), QStringLiteral("FreeTDS"));
#endif
    file.setValue(QStringLiteral("database/odbc_connection"), QString());
    file.setValue(QStringLiteral("database/odbc_dialect"), QStringLiteral("sqlserver"));
    file.setValue(QStringLiteral("database/connect_timeout"), 5);
    file.setValue(QStringLiteral("database/sslmode"), QStringLiteral("prefer"));
    file.setValue(QStringLiteral("database/sslrootcert"), QString());
    file.setValue(QStringLiteral("database/encrypt"), QString());
    // No copy comes with working operator codes: the operator sets them.
    file.setValue(QStringLiteral("operator/reset_code"), QString());
    file.setValue(QStringLiteral("operator/clear_code"), QString());
    file.setValue(QStringLiteral("operator/all_orders_code"), QString());
    file.setValue(QStringLiteral("operator/board_code"), QString());
    file.setValue(QStringLiteral("operator/account"), QString());
    file.setValue(QStringLiteral("operator/download_page"), QString());
    file.setValue(QStringLiteral("catalogue/file"), QString());
}

// QSettings reads almost anything as an INI file; a file that is not one (binary
// bytes, lines that are neither a section, a key=value pair nor a comment) is broken.
bool LooksLikeIniFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0'))
        return false;
    // Lines are split on LF and trimmed, so CRLF endings pass. A key line needs '=' after at least
    // one character: 'port=5' passes, while '=5' and 'port' fail. An empty file splits into one
    // empty line and passes.
    for (const QByteArray& raw : bytes.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#') ||
            (line.startsWith('[') && line.endsWith(']')) || line.indexOf('=') > 0)
            continue;
        return false;
    }
    return true;
}

QString BadSetting(const QString& key, const QString& path) {
    return QStringLiteral("الاعداد %1 في الملف %2 غير صحيح")
        .arg(key, QDir::toNativeSeparators(path));
}

// Reads an operator code: empty, or exactly `digits` digits without a leading zero
// (the code is compared as a number, so a leading zero would shorten it).
std::optional<QString> ReadCode(const QSettings& file, const QString& key, int digits,
                                const QString& path, QString& code) {
    code = file.value(key).toString().trimmed();
    // nullopt stands for both an empty code and a well-formed one, so only a malformed code yields
    // a message.
    if (code.isEmpty())
        return std::nullopt;
    // For 9 digits: '123456789' passes, '012345678' fails on its leading zero, '12345678' fails on
    // its length and '12345678x' fails on the letter.
    const bool wellFormed =
        code.size() == digits && code.front() != u'0' &&
        std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (wellFormed)
        return std::nullopt;
    return BadSetting(key, path) +
           QStringLiteral(": %1 ارقام لا تبدأ بصفر، او فارغ فيتعطل الامر").arg(digits);
}

} // namespace

std::optional<QString> LoadSettings() {
    const QString path = SettingsFilePath();
    // Only a missing file gets defaults; an existing file is never overwritten, even when it is
    // broken.
    if (!QFileInfo::exists(path)) {
        QSettings file(path, QSettings::IniFormat);
        WriteDefaults(file);
        // sync writes the defaults now, so the file exists before its permissions are set and
        // before it is read back below.
        file.sync();
        // Owner read and write only, since the file can hold the database password and the
        // operator codes.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    AppSettings settings;
    if (auto problem = ReadSettingsFile(path, QStringLiteral("RUKNA_DB_PASSWORD"), settings)) {
        qCWarning(lcSession).noquote() << *problem;
        return problem;
    }
    qCInfo(lcSession).noquote() << "settings read from" << path;
    Settings() = settings;
    return std::nullopt;
}

std::optional<QString> ReadSettingsFile(const QString& path, const QString& passwordVariable,
                                        AppSettings& settings) {
    if (!QFileInfo::exists(path))
        return QStringLiteral("ملف الاعدادات %1 غير موجود").arg(QDir::toNativeSeparators(path));
    QSettings file(path, QSettings::IniFormat);
    // Two checks: QSettings' own status, and LooksLikeIniFile for content that QSettings would
    // accept anyway.
    if (file.status() != QSettings::NoError || !LooksLikeIniFile(path))
        return QStringLiteral("ملف الاعدادات %1 تالف ولا يمكن قراءته")
            .arg(QDir::toNativeSeparators(path));

    // Reset first, so that fields this function does not set hold their defaults rather than
    // leftovers from an earlier read into the same object.
    settings = {};
    ConnectionSettings& c = settings.connection;
    const QString backendKey = QStringLiteral("database/backend");
    // A missing backend key defaults to sqlite; an unknown name is an error that lists the
    // accepted names.
    const auto backend =
        BackendFromName(file.value(backendKey, QStringLiteral("sqlite")).toString());
    if (!backend)
        return BadSetting(backendKey, path) + QStringLiteral(": sqlite, postgres, sqlserver, odbc");
    c.backend = *backend;
    c.sqlitePath = file.value(QStringLiteral("database/sqlite_path")).toString();
    if (c.sqlitePath.isEmpty())
        c.sqlitePath = DefaultSqlitePath();
    c.server = file.value(QStringLiteral("database/server")).toString();
    c.database = file.value(QStringLiteral("database/name")).toString();
    c.user = file.value(QStringLiteral("database/user")).toString();
    const QByteArray passwordName = passwordVariable.toLocal8Bit();
    // The variable wins whenever it is set. A variable set to an empty text gives an empty
    // password; only an unset variable lets the file's value through.
    c.password = qEnvironmentVariableIsSet(passwordName.constData())
                     ? qEnvironmentVariable(passwordName.constData())
                     : file.value(QStringLiteral("database/password")).toString();
    c.odbcDriver =
        file.value(QStringLiteral("database/odbc_driver"), QStringLiteral("FreeTDS")).toString();
    c.odbcConnectionString = file.value(QStringLiteral("database/odbc_connection")).toString();
    bool ok = true;
    // toInt fails on text that is not a number, and 0 is accepted as the written default. Example:
    // '5432' passes, while '70000' and 'abc' are rejected.
    c.port = file.value(QStringLiteral("database/port"), 0).toInt(&ok);
    if (!ok || c.port < 0 || c.port > 65535)
        return BadSetting(QStringLiteral("database/port"), path);
    c.connectTimeoutSeconds = file.value(QStringLiteral("database/connect_timeout"), 5).toInt(&ok);
    if (!ok || c.connectTimeoutSeconds <= 0)
        return BadSetting(QStringLiteral("database/connect_timeout"), path);
    const QString dialectKey = QStringLiteral("database/odbc_dialect");
    const auto dialect =
        BackendFromName(file.value(dialectKey, QStringLiteral("sqlserver")).toString());
    // The dialect takes the same names as the backend, but odbc is refused here.
    if (!dialect || *dialect == Backend::Odbc)
        return BadSetting(dialectKey, path) + QStringLiteral(": sqlite, postgres, sqlserver");
    c.odbcDialect = *dialect;
    const QString sslModeKey = QStringLiteral("database/sslmode");
    // Trimmed and lower-cased before the check, so ' PREFER ' is stored and checked as 'prefer'.
    c.sslMode = file.value(sslModeKey, QStringLiteral("prefer")).toString().trimmed().toLower();
    if (!SslModes().contains(c.sslMode))
        return BadSetting(sslModeKey, path) + QStringLiteral(": ") +
               SslModes().join(QStringLiteral(", "));
    c.sslRootCert = file.value(QStringLiteral("database/sslrootcert")).toString();
    c.transactionPooling = file.value(QStringLiteral("database/transaction_pooling")).toBool();
    const QString encryptKey = QStringLiteral("database/encrypt");
    c.encrypt = file.value(encryptKey).toString().trimmed().toLower();
    if (!c.encrypt.isEmpty() && !SqlServerEncryptions().contains(c.encrypt))
        return BadSetting(encryptKey, path) + QStringLiteral(": ") +
               SqlServerEncryptions().join(QStringLiteral(", "));
    // FreeTDS before 1.4 (Debian 12 ships 1.3) does not know strict and would not
    // connect as asked, without a word.
    if (c.encrypt == QLatin1String("strict") &&
        c.odbcDriver.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive))
        return BadSetting(encryptKey, path) + QStringLiteral(": FreeTDS: no, yes");
    // Only the ODBC backend needs a connection string; for the other backends it may stay empty.
    if (c.backend == Backend::Odbc && c.odbcConnectionString.isEmpty())
        return BadSetting(QStringLiteral("database/odbc_connection"), path);

    OperatorSettings& o = settings.operators;
    // One row per code, giving its key, its target field and its required length. ReadCode fills
    // each field in turn, and the first malformed code ends the read.
    const struct {
        const char* key;
        QString* code;
        int digits;
    } codes[] = {{"operator/reset_code", &o.resetCode, 9},
                 {"operator/clear_code", &o.clearCode, 9},
                 {"operator/all_orders_code", &o.allOrdersCode, 7},
                 {"operator/board_code", &o.boardCode, 9}};
    for (const auto& [key, code, digits] : codes) {
        if (auto problem = ReadCode(file, QLatin1String(key), digits, path, *code))
            return problem;
    }
    // A set clear code may not equal the reset code. Both codes empty, or only the clear code
    // empty, passes.
    if (!o.clearCode.isEmpty() && o.clearCode == o.resetCode)
        return BadSetting(QStringLiteral("operator/clear_code"), path) +
               QStringLiteral(": يجب ان يختلف عن reset_code");
    o.account = file.value(QStringLiteral("operator/account")).toString().trimmed();
    o.downloadPage = file.value(QStringLiteral("operator/download_page")).toString().trimmed();
    settings.catalogueFile = file.value(QStringLiteral("catalogue/file")).toString();
    return std::nullopt;
}
