#include "util/excel_export.h"

#include "data/field_text.h"
#include "util/flex_grid.h"
#include "util/wait_cursor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QTemporaryFile>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <xlsxwriter.h>

namespace {

constexpr lxw_row_t kSheetRows = LXW_ROW_MAX;
constexpr int kRowsForProgress = 20000;
constexpr int kProgressStep = 2000;
constexpr int kMostDigits = 15; // what a double holds exactly

// The number a cell shows when it is written the plain way the grids write numbers
// ("12", "12.5", "-3"), so that the sheet can total the column; every other text
// ("010", "12.50", "1e5", names, dates with separators) stays text exactly as shown.
std::optional<double> PlainNumber(QStringView text) {
    const bool negative = text.startsWith(QLatin1Char('-'));
    qsizetype i = negative ? 1 : 0;
    const qsizetype intStart = i;
    std::int64_t digits = 0; // all digits, the point left out: exact up to kMostDigits
    int digitCount = 0;
    int fractionDigits = 0;
    const auto readDigits = [&](int* count) {
        for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
            if (++digitCount <= kMostDigits)
                digits = digits * 10 + (text[i].unicode() - '0');
            if (count)
                ++*count;
        }
    };
    readDigits(nullptr);
    const qsizetype intDigits = i - intStart;
    if (intDigits == 0 || (intDigits > 1 && text[intStart] == QLatin1Char('0')))
        return std::nullopt;
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        readDigits(&fractionDigits);
        if (fractionDigits == 0 || text.back() == QLatin1Char('0'))
            return std::nullopt;
    }
    if (i != text.size() || digitCount > kMostDigits)
        return std::nullopt;
    // Both are exact doubles, so the quotient is the correctly rounded value of the text.
    constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double value = static_cast<double>(digits) / kPowersOfTen[fractionDigits];
    return negative ? -value : value;
}

lxw_error WriteCell(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const QString& text,
                    lxw_format* format) {
    if (text.isEmpty())
        return worksheet_write_blank(sheet, row, col, format);
    if (const auto number = PlainNumber(text))
        return worksheet_write_number(sheet, row, col, *number, format);
    return worksheet_write_string(sheet, row, col, text.toUtf8().constData(), format);
}

lxw_format* CellFormat(lxw_workbook* workbook, lxw_color_t fill) {
    lxw_format* format = workbook_add_format(workbook);
    format_set_align(format, LXW_ALIGN_CENTER);
    format_set_bold(format);
    format_set_pattern(format, LXW_PATTERN_SOLID);
    format_set_bg_color(format, fill);
    return format;
}

// Writes the grid into the workbook; a grid longer than one sheet goes on over
// further sheets, each starting with the header row.
class GridWriter {
public:
    GridWriter(const FlexGrid& grid, lxw_workbook* workbook)
        : grid_(grid), workbook_(workbook), body_(CellFormat(workbook, 0xFAFAD2)),
          header_(CellFormat(workbook, 0x5AC8FA)) {}

    bool write() {
        const int rows = grid_.Rows();
        std::unique_ptr<QProgressDialog> progress = MakeProgress(rows);
        lxw_worksheet* sheet = nullptr;
        lxw_row_t sheetRow = kSheetRows;
        for (int r = 1; r < rows; ++r) {
            if (sheetRow == kSheetRows) {
                sheet = startSheet();
                if (!sheet)
                    return false;
                sheetRow = 1;
            }
            if (!writeRow(sheet, sheetRow++, r, body_))
                return false;
            if (progress && r % kProgressStep == 0)
                progress->setValue(r);
        }
        return sheet || startSheet();
    }

private:
    static std::unique_ptr<QProgressDialog> MakeProgress(int rows) {
        if (rows < kRowsForProgress || !qobject_cast<QApplication*>(QCoreApplication::instance()))
            return nullptr;
        auto progress =
            std::make_unique<QProgressDialog>(QStringLiteral("جاري الحفظ في ملف اكسيل ..."),
                                              QString(), 0, rows, QApplication::activeWindow());
        progress->setWindowModality(Qt::ApplicationModal);
        progress->setMinimumDuration(400);
        return progress;
    }

    lxw_worksheet* startSheet() {
        lxw_worksheet* sheet = workbook_add_worksheet(workbook_, nullptr);
        if (!sheet)
            return nullptr;
        worksheet_right_to_left(sheet);
        for (lxw_col_t c = 0; c < grid_.Cols(); ++c) {
            if (worksheet_set_column(sheet, c, c, grid_.ColWidth(c) / 100.0, nullptr) !=
                LXW_NO_ERROR)
                return nullptr;
        }
        return writeRow(sheet, 0, 0, header_) ? sheet : nullptr;
    }

    bool writeRow(lxw_worksheet* sheet, lxw_row_t sheetRow, int gridRow, lxw_format* format) {
        for (lxw_col_t c = 0; c < grid_.Cols(); ++c) {
            if (WriteCell(sheet, sheetRow, c, grid_.TextMatrix(gridRow, c), format) != LXW_NO_ERROR)
                return false;
        }
        return true;
    }

    const FlexGrid& grid_;
    lxw_workbook* workbook_;
    lxw_format* body_;
    lxw_format* header_;
};

std::filesystem::path FileSystemPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

} // namespace

bool ExportGridToExcel(const FlexGrid& grid, const QString& name, QString folder) {
    if (CleanText(name).isEmpty())
        return false;
    const QDir dir(folder);
    const QString path = dir.filePath(name + QStringLiteral(".xlsx"));

    // The workbook is written beside its final place and renamed over it at the end:
    // the old file stays whole until the new one is complete. It keeps the temporary
    // file's mode: its owner's only.
    QTemporaryFile temporary(dir.filePath(QStringLiteral(".rukna-export-XXXXXX.xlsx")));
    if (!temporary.open())
        return false;
    temporary.close();

    const WaitCursor wait;

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go to disk as they are written
    lxw_workbook* workbook =
        workbook_new_opt(QFile::encodeName(temporary.fileName()).constData(), &options);
    if (!workbook)
        return false;
    const bool written = GridWriter(grid, workbook).write();
    if (workbook_close(workbook) != LXW_NO_ERROR || !written)
        return false;

    std::error_code error;
    std::filesystem::rename(FileSystemPath(temporary.fileName()), FileSystemPath(path), error);
    return !error;
}
