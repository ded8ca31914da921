// The spreadsheet export of an order-lines grid of 100,000 lines x 7 columns against the
// floor, a bare libxlsxwriter loop writing the same cells with the same formats (the cells
// made ready before the clock starts). The grid is filled from a SQLite database of its
// own (plain bulk INSERTs); the export itself touches no database: backend none.
// Target: at most 1.3x the bare loop. Scenario export.
// Usage: bench_export [lines, default 100000] [runs, default 3]
#include "fulfilment/order_lines_grid.h"
#include "fulfilment/order_store.h"
#include "fulfilment_bench_data.h"
#include "support/bench_report.h"
#include "util/excel_export.h"
#include "util/flex_grid.h"
#include "util/number_text.h"

#include <QApplication>
#include <QFile>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>
#include <xlsxwriter.h>

namespace {

// A cell made ready before the clock starts: the bare loop only writes.
struct ReadyCell {
    // Holds the UTF-8 bytes only for Text cells; Number and Blank cells leave it empty.
    std::string text;
    double number = 0;
    // The kind decides which write the bare loop makes, so no parsing happens while the clock
    // runs.
    enum { Blank, Text, Number } kind = Blank;
};

// Reads the grid cell by cell into rows of Cols cells each. Text that parses as a number becomes a
// Number only when NumberText gives back exactly the same text, so a spelling that NumberText
// would not produce keeps its characters as Text.
std::vector<std::vector<ReadyCell>> ReadyCells(const FlexGrid& grid) {
    std::vector<std::vector<ReadyCell>> rows(grid.Rows());
    for (int r = 0; r < grid.Rows(); ++r) {
        for (int c = 0; c < grid.Cols(); ++c) {
            const QString text = grid.TextMatrix(r, c);
            ReadyCell cell;
            bool isNumber = false;
            const double number = text.toDouble(&isNumber);
            if (text.isEmpty())
                cell.kind = ReadyCell::Blank;
            else if (isNumber && NumberText(number) == text)
                cell = {{}, number, ReadyCell::Number};
            else
                cell = {text.toStdString(), 0, ReadyCell::Text};
            // The outer vector is already sized to Rows, so each row's cells are appended in
            // column order.
            rows[r].push_back(std::move(cell));
        }
    }
    return rows;
}

void BareExport(const std::vector<std::vector<ReadyCell>>& rows, const std::vector<double>& widths,
                const QString& path) {
    // With constant_memory the library streams each row to disk as it goes, so rows must be
    // written in ascending order, which the loop below does.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    // Two formats that differ only in background colour: index 0 for the header row, index 1 for
    // every other row.
    lxw_format* formats[2];
    for (int i = 0; i < 2; ++i) {
        formats[i] = workbook_add_format(workbook);
        format_set_align(formats[i], LXW_ALIGN_CENTER);
        format_set_bold(formats[i]);
        format_set_pattern(formats[i], LXW_PATTERN_SOLID);
        format_set_bg_color(formats[i], i == 0 ? 0x5AC8FA : 0xFAFAD2);
    }
    worksheet_right_to_left(sheet);
    // One width per grid column, set before any cell is written.
    for (lxw_col_t c = 0; c < widths.size(); ++c)
        worksheet_set_column(sheet, c, c, widths[c], nullptr);
    for (lxw_row_t r = 0; r < rows.size(); ++r) {
        // Row 0 is the header and gets the first format; all later rows share the second.
        lxw_format* format = formats[r == 0 ? 0 : 1];
        for (lxw_col_t c = 0; c < rows[r].size(); ++c) {
            const ReadyCell& cell = rows[r][c];
            if (cell.kind == ReadyCell::Number)
                worksheet_write_number(sheet, r, c, cell.number, format);
            else if (cell.kind == ReadyCell::Text)
                worksheet_write_string(sheet, r, c, cell.text.c_str(), format);
            else
                worksheet_write_blank(sheet, r, c, format);
        }
    }
    // Closing is what writes the workbook file and frees the library's objects.
    workbook_close(workbook);
}

} // namespace

int main(int argc, char* argv[]) {
    UseOffscreenPlatformUnlessSet();
    QApplication app(argc, argv);
    // A missing argument gives 100000; zero, a negative number or text that is not a number gives
    // 1.
    const qint64 lines = argc > 1 ? std::max(1LL, std::atoll(argv[1])) : 100000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    BenchDatabase database;
    if (!AddOrderLines(lines, 20000, [](qint64 i) { return static_cast<int>(i % 100); }))
        return 1;
    FlexGrid grid;
    SetUpOrderLinesGrid(grid, LineColumn::Count, QStringLiteral("4300-1000-1000-2260-1700-1000-0"));
    if (!ShowOrderLines(grid, EveryOrderLine()))
        return 1;
    // Cells and widths are prepared once, before timing, so the floor measures only the writing.
    const auto rows = ReadyCells(grid);
    std::vector<double> widths;
    for (int c = 0; c < grid.Cols(); ++c)
        widths.push_back(grid.ColWidth(c) / 100.0);

    QTemporaryDir folder;
    // With KEEP set, the folder survives the run and its path is printed, so the two workbooks can
    // be opened afterwards.
    if (qEnvironmentVariableIsSet("KEEP"))
        folder.setAutoRemove(false), std::printf("%s\n", qPrintable(folder.path()));
    bool saved = true;
    const Comparison result = CompareScenario(
        QStringLiteral("export"), QStringLiteral("none"), runs,
        [&] { BareExport(rows, widths, folder.filePath(QStringLiteral("bare.xlsx"))); },
        [&] {
            // Once any run fails to save, saved stays false for the rest of the runs.
            saved = ExportGridToExcel(grid, QStringLiteral("AO-bench"), folder.path()) && saved;
        });
    const double ratio = result.ruknaMs / result.floorMs;
    std::printf("%d rows x %d columns (header and 29 empty rows included), median of %d runs:\n"
                "  export %.0f ms / bare loop %.0f ms = %.2fx (target at most 1.3x) %s\n",
                grid.Rows(), grid.Cols(), runs, result.ruknaMs, result.floorMs, ratio,
                ratio <= 1.3 ? "met" : "MISSED");
    // The exit status shows only whether every export saved, not whether the 1.3x target was met.
    return saved ? 0 : 1;
}
