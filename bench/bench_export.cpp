// The spreadsheet export of an order-lines grid against a bare libxlsxwriter loop
// writing the same cells with the same formats. Usage: bench_export [lines, default 100000]
#include "fulfilment/order_lines_grid.h"
#include "fulfilment/order_store.h"
#include "fulfilment_bench_data.h"
#include "util/excel_export.h"
#include "util/flex_grid.h"
#include "util/number_text.h"

#include <QApplication>
#include <QFile>
#include <algorithm>
#include <string>
#include <vector>
#include <xlsxwriter.h>

namespace {

// A cell made ready before the clock starts: the bare loop only writes.
struct ReadyCell {
    std::string text;
    double number = 0;
    enum { Blank, Text, Number } kind = Blank;
};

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
            rows[r].push_back(std::move(cell));
        }
    }
    return rows;
}

void BareExport(const std::vector<std::vector<ReadyCell>>& rows, const std::vector<double>& widths,
                const QString& path) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* formats[2];
    for (int i = 0; i < 2; ++i) {
        formats[i] = workbook_add_format(workbook);
        format_set_align(formats[i], LXW_ALIGN_CENTER);
        format_set_bold(formats[i]);
        format_set_pattern(formats[i], LXW_PATTERN_SOLID);
        format_set_bg_color(formats[i], i == 0 ? 0x5AC8FA : 0xFAFAD2);
    }
    worksheet_right_to_left(sheet);
    for (std::size_t c = 0; c < widths.size(); ++c)
        worksheet_set_column(sheet, c, c, widths[c], nullptr);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        lxw_format* format = formats[r == 0 ? 0 : 1];
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const ReadyCell& cell = rows[r][c];
            if (cell.kind == ReadyCell::Number)
                worksheet_write_number(sheet, r, c, cell.number, format);
            else if (cell.kind == ReadyCell::Text)
                worksheet_write_string(sheet, r, c, cell.text.c_str(), format);
            else
                worksheet_write_blank(sheet, r, c, format);
        }
    }
    workbook_close(workbook);
}

} // namespace

int main(int argc, char* argv[]) {
    UseOffscreenPlatformUnlessSet();
    QApplication app(argc, argv);
    const qint64 lines = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100000;
    constexpr int kRounds = 3;

    BenchDatabase database;
    if (!AddOrderLines(lines, 20000, [](qint64 i) { return static_cast<int>(i % 100); }))
        return 1;
    FlexGrid grid;
    SetUpOrderLinesGrid(grid, LineColumn::Count, QStringLiteral("4300-1000-1000-2260-1700-1000-0"));
    ShowOrderLines(grid, EveryOrderLine());
    const auto rows = ReadyCells(grid);
    std::vector<double> widths;
    for (int c = 0; c < grid.Cols(); ++c)
        widths.push_back(grid.ColWidth(c) / 100.0);

    QTemporaryDir folder;
    if (qEnvironmentVariableIsSet("KEEP"))
        folder.setAutoRemove(false), std::printf("%s\n", qPrintable(folder.path()));
    Duration bare;
    Duration exported;
    bool saved = true;
    for (int round = 0; round < kRounds; ++round) {
        bare.keepBest(Measure(
            [&] { BareExport(rows, widths, folder.filePath(QStringLiteral("bare.xlsx"))); }));
        exported.keepBest(Measure([&] {
            saved = ExportGridToExcel(grid, QStringLiteral("AO-bench"), folder.path()) && saved;
        }));
    }
    if (!saved)
        return 1;
    const double ratio = std::max(exported.wall / bare.wall, exported.cpu / bare.cpu);
    std::printf("%d rows x %d columns (header and 29 empty rows included), best of %d:\n",
                grid.Rows(), grid.Cols(), kRounds);
    PrintComparison("ExportGridToExcel / bare loop", exported, bare);
    std::printf("target at most 1.3x: %s\n", ratio <= 1.3 ? "met" : "MISSED");
    std::printf("peak memory of the process: %.0f MB\n", PeakMemoryBytes() / 1e6);
    return ratio <= 1.3 ? 0 : 2;
}
