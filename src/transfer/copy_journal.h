#pragma once

#include <QString>
#include <optional>

// A small file beside the target's settings file that exists only while a copy into
// that target runs. The copy commits its rows in one step at its end, so a copy that
// was killed or lost its server changed nothing; the file left behind lets the next
// run say so.
class CopyJournal {
public:
    explicit CopyJournal(const QString& targetSettingsFile);

    // What the file of an earlier, unfinished copy says (its start and source).
    std::optional<QString> unfinishedCopy() const;
    // Notes that a copy from that source starts now; false when it cannot be written.
    bool begin(const QString& sourceSettingsFile);
    // The copy is over (committed or rolled back).
    void end();
    const QString& path() const { return path_; }

private:
    QString path_;
};
