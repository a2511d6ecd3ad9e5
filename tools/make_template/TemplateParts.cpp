/*
 * Builds the XML parts of an .xlsx workbook as strings and pairs them with their names inside the
 * package. Fixed parts are constants, filled in from top to bottom when the program starts; parts
 * that need arithmetic or the event titles are assembled by functions when template_parts runs.
 * The parts refer to one another by part name, relationship id, sheet name, style number and
 * shared string index. None of these links is checked here, so a change to one end has to be made
 * at the other as well.
 */
#include "TemplateParts.h"

#include "AlarmRecord.h"

#include <string>

namespace {

// Has to stay above the other constants: they are built from it during start-up, and strings in
// one source file are initialised in the order they appear.
const std::string declaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                                "\n";

// Parts ending in .rels get their type from the first Default entry. The workbook, sheets, styles,
// strings, drawing and chart need an Override, whose PartName is the name used in template_parts
// with a slash in front. Adding or renaming such a part means changing both places.
const std::string content_types = declaration
    + R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/>)"
      R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
      R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
      R"(<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
      R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
      R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)"
      R"(<Override PartName="/xl/drawings/drawing1.xml" ContentType="application/vnd.openxmlformats-officedocument.drawing+xml"/>)"
      R"(<Override PartName="/xl/charts/chart1.xml" ContentType="application/vnd.openxmlformats-officedocument.drawingml.chart+xml"/>)"
      "</Types>";

// Common start of the type URIs; relationship appends the last word, such as "worksheet" or
// "chart", so the closing slash is needed.
const std::string relationship_types = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Wraps entries that relationship has already formatted; several are simply joined into one string
// before the call.
std::string relationships(const std::string& entries)
{
    return declaration + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        + entries + "</Relationships>";
}

// The target is resolved from the folder of the part that owns the relationships. For
// xl/worksheets/sheet1.xml, "../drawings/drawing1.xml" therefore means xl/drawings/drawing1.xml.
// The arguments go into the attributes unescaped, so they must not hold quotes, ampersands or
// angle brackets.
std::string relationship(const std::string& id, const std::string& type, const std::string& target)
{
    return R"(<Relationship Id=")" + id + R"(" Type=")" + relationship_types + type + R"(" Target=")" + target
        + R"("/>)";
}

// The r:id values must match the workbook relationships in template_parts: rId1 leads to
// sheet1.xml and rId4 to sheet2.xml, with rId2 and rId3 taken by the styles and the strings. The
// chart's formulas name the sheet TempData, so renaming it here means changing them too. The
// activeTab value 0 opens the workbook on that first sheet.
const std::string workbook = declaration
    + R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
      R"(<bookViews><workbookView activeTab="0"/></bookViews>)"
      R"(<sheets><sheet name="TempData" sheetId="1" r:id="rId1"/><sheet name="Events" sheetId="2" r:id="rId4"/></sheets>)"
      "</workbook>";

// Style 1: bold labels and headers; 2: seconds; 3: temperatures.
const std::string styles = declaration
    + R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
      R"(<numFmts count="2"><numFmt numFmtId="164" formatCode="0.000"/><numFmt numFmtId="165" formatCode="0.00"/></numFmts>)"
      R"(<fonts count="2"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font>)"
      R"(<font><b/><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts>)"
      R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
      R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
      R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
      R"(<cellXfs count="4"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
      R"(<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/>)"
      R"(<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"
      R"(<xf numFmtId="165" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>)"
      R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
      "</styleSheet>";

// Cells with t="s" hold a zero-based position in this list: A1 of the first sheet holds 0, "Serial
// Number:", and E1 holds 6, the calibration label. New strings therefore belong at the end, as one
// put in the middle would shift the labels after it. The count is the number of cells using the
// table and uniqueCount the number of entries; here both are 8.
const std::string shared_strings = declaration
    + R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="8" uniqueCount="8">)"
      "<si><t>Serial Number:</t></si><si><t>Note:</t></si><si><t>Time</t></si>"
      "<si><t>Seconds since start</t></si><si><t>Temperature</t></si><si><t>Unit</t></si>"
      "<si><t>Calibration (\u00b0C):</t></si><si><t>Name:</t></si>"
      "</sst>";

// Rows 1 and 2 stay in view while scrolling; printing fits the columns and
// the chart on the width of a landscape page. Right of the note: the
// calibration offset (F1) and the sensor's name (H1, free to run on to the right).
const std::string sheet = declaration
    + R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
      R"(<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>)"
      R"(<dimension ref="A1:G2"/>)"
      R"(<sheetViews><sheetView tabSelected="1" workbookViewId="0">)"
      R"(<pane ySplit="2" topLeftCell="A3" activePane="bottomLeft" state="frozen"/>)"
      R"(<selection pane="bottomLeft" activeCell="A3" sqref="A3"/></sheetView></sheetViews>)"
      R"(<sheetFormatPr defaultRowHeight="15"/>)"
      R"(<cols><col min="1" max="1" width="22.7109375" customWidth="1"/>)"
      R"(<col min="2" max="2" width="20.7109375" style="2" customWidth="1"/>)"
      R"(<col min="3" max="3" width="13.7109375" style="3" customWidth="1"/>)"
      R"(<col min="4" max="4" width="8.7109375" customWidth="1"/>)"
      R"(<col min="5" max="5" width="17.7109375" customWidth="1"/></cols>)"
      "<sheetData>"
      R"(<row r="1"><c r="A1" s="1" t="s"><v>0</v></c><c r="C1" s="1" t="s"><v>1</v></c>)"
      R"(<c r="E1" s="1" t="s"><v>6</v></c><c r="G1" s="1" t="s"><v>7</v></c></row>)"
      R"(<row r="2"><c r="A2" s="1" t="s"><v>2</v></c><c r="B2" s="1" t="s"><v>3</v></c>)"
      R"(<c r="C2" s="1" t="s"><v>4</v></c><c r="D2" s="1" t="s"><v>5</v></c></row>)"
      "</sheetData>"
      R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"
      R"(<pageSetup orientation="landscape" fitToWidth="1" fitToHeight="0"/>)"
      R"(<drawing r:id="rId1"/>)"
      "</worksheet>";

// The chart sits at F3; its far corner is found from the default cell size
// (64 x 20 pixels of 9525 EMU) so that it spans 18 x 9 cm.
constexpr long emu_per_cm = 360000;
// 609,600 EMU. It holds for the chart's columns because the sheet sets widths for columns A to E
// only, and the chart starts at F.
constexpr long default_column_emu = 64 * 9525;
// 190,500 EMU, which is the sheet's default row height of 15 points.
constexpr long default_row_emu = 20 * 9525;

// Formats one corner of the chart's anchor. Column and row count from zero, and the offsets are
// EMU measured from the top left of that cell, so they should stay below the cell's own size.
std::string anchor_marker(const char* element, long column, long column_offset, long row, long row_offset)
{
    const std::string tag = std::string("xdr:") + element;
    return "<" + tag + "><xdr:col>" + std::to_string(column) + "</xdr:col><xdr:colOff>" + std::to_string(column_offset)
        + "</xdr:colOff><xdr:row>" + std::to_string(row) + "</xdr:row><xdr:rowOff>" + std::to_string(row_offset)
        + "</xdr:rowOff></" + tag + ">";
}

// Places the chart by two corners, with division giving the whole cells and the remainder the
// offset into the last one. The width of 6,480,000 EMU is 10 columns and 384,000 over, so the far
// corner lies in column 15 (P). The height of 3,240,000 EMU is 17 rows and 1,500 over, which gives
// row index 19, the sheet's row 20. With editAs="oneCell" the chart moves with its cells but keeps
// its size when they are resized.
std::string drawing()
{
    // Both indexes count from zero, unlike the cell names beside them.
    constexpr long first_column = 5;  // F
    constexpr long first_row = 2;     // 3
    constexpr long width = 18 * emu_per_cm;
    constexpr long height = 9 * emu_per_cm;
    return declaration
        + R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)"
          R"(<xdr:twoCellAnchor editAs="oneCell">)"
        + anchor_marker("from", first_column, 0, first_row, 0)
        + anchor_marker("to", first_column + width / default_column_emu, width % default_column_emu,
                        first_row + height / default_row_emu, height % default_row_emu)
        + R"(<xdr:graphicFrame macro=""><xdr:nvGraphicFramePr><xdr:cNvPr id="2" name="Recording"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr>)"
          R"(<xdr:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/></xdr:xfrm>)"
          R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">)"
          R"(<c:chart xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:id="rId1"/>)"
          R"(</a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor></xdr:wsDr>)";
}

// Puts the titles in row 1 from column A on, so two titles land in A1 and B1. The text is stored
// inside the cells and needs no entry in the shared strings. The column is a single letter, which
// limits the list to 26 titles, and the titles are inserted unescaped, so they must not contain
// ampersands or angle brackets.
std::string title_cells(const std::vector<std::string>& titles)
{
    std::string cells;
    char column = 'A';
    for (const std::string& title : titles)
        cells += std::string(R"(<c r=")") + column++ + R"(1" s="1" t="inlineStr"><is><t>)" + title + "</t></is></c>";
    return cells;
}

// The alarms of the recording, below their titles; row 1 stays in view, and
// printing fits the columns on the width of a page.
std::string events_sheet()
{
    // The titles set both the header cells and the last column of the dimension: seven titles give
    // 'A' + 6, so A1:G1. At least one title is needed for a valid letter. The widths and styles
    // below are tied to column positions and do not follow a change in the titles.
    const std::vector<std::string> titles = event_column_titles();
    return declaration
        + R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
          R"(<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>)"
          R"(<dimension ref="A1:)"
        + std::string(1, static_cast<char>('A' + titles.size() - 1))
        + R"(1"/>)"
          R"(<sheetViews><sheetView workbookViewId="0">)"
          R"(<pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/>)"
          R"(<selection pane="bottomLeft" activeCell="A2" sqref="A2"/></sheetView></sheetViews>)"
          R"(<sheetFormatPr defaultRowHeight="15"/>)"
          R"(<cols><col min="1" max="1" width="22.7109375" customWidth="1"/>)"
          R"(<col min="2" max="2" width="20.7109375" style="2" customWidth="1"/>)"
          R"(<col min="3" max="3" width="12.7109375" customWidth="1"/>)"
          R"(<col min="4" max="4" width="8.7109375" customWidth="1"/>)"
          R"(<col min="5" max="6" width="10.7109375" style="3" customWidth="1"/>)"
          R"(<col min="7" max="7" width="6.7109375" customWidth="1"/></cols>)"
          R"(<sheetData><row r="1">)"
        + title_cells(titles)
        + "</row></sheetData>"
          R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"
          R"(<pageSetup fitToWidth="1" fitToHeight="0"/>)"
          "</worksheet>";
}

// The body argument carries the text direction and has to be a complete bodyPr element, because
// the schema wants it first inside the rich text. Angles are in 60,000ths of a degree, so the
// -5400000 used for the temperature axis turns its title by -90 degrees. The b="0" switches off
// the bold that titles have by default.
std::string axis_title(const std::string& text, const std::string& body)
{
    return "<c:title><c:tx><c:rich>" + body + "<a:lstStyle/><a:p><a:pPr><a:defRPr b=\"0\"/></a:pPr><a:r><a:t>" + text
        + "</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title>";
}

// A value axis crossing the other at its minimum, so it stays at the edge
// whatever the sign of the values.
std::string value_axis(const std::string& id, const std::string& crossing, const std::string& position,
                       const std::string& extra, const std::string& title)
{
    // The schema fixes the order of the child elements, so extra, used for gridlines, has to come
    // between the position and the title. The id is the axis's own and crossing is that of the
    // other axis; the two calls in chart must name each other. With sourceLinked="1" the labels
    // take the number format of the cells.
    return "<c:valAx><c:axId val=\"" + id
        + "\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling>"
          "<c:delete val=\"0\"/><c:axPos val=\""
        + position + "\"/>" + extra + title
        + "<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/><c:majorTickMark val=\"out\"/>"
          "<c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/><c:crossAx val=\""
        + crossing + "\"/><c:crosses val=\"min\"/><c:crossBetween val=\"midCat\"/></c:valAx>";
}

// Seconds (B) against temperature (C) from row 3, straight lines without
// markers, blanks as gaps and no cached values: readers draw what the sheet holds.
std::string chart()
{
    // The two axId entries in the scatter chart must equal the ids given to value_axis, the
    // horizontal axis first. Both ranges cover row 3 alone, the first row under the headers, and
    // must keep the same length because x and y values are paired by position. The first axis sits
    // at the bottom ("b"), the second at the left ("l").
    return declaration
        + R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
          R"(<c:roundedCorners val="0"/><c:chart><c:autoTitleDeleted val="1"/><c:plotArea><c:layout/>)"
          R"(<c:scatterChart><c:scatterStyle val="lineMarker"/><c:varyColors val="0"/>)"
          R"(<c:ser><c:idx val="0"/><c:order val="0"/>)"
          R"(<c:spPr><a:ln w="19050" cap="rnd"><a:solidFill><a:srgbClr val="C0392B"/></a:solidFill><a:round/></a:ln></c:spPr>)"
          R"(<c:marker><c:symbol val="none"/></c:marker>)"
          R"(<c:xVal><c:numRef><c:f>TempData!$B$3:$B$3</c:f></c:numRef></c:xVal>)"
          R"(<c:yVal><c:numRef><c:f>TempData!$C$3:$C$3</c:f></c:numRef></c:yVal>)"
          R"(<c:smooth val="0"/></c:ser>)"
          R"(<c:axId val="500100"/><c:axId val="500200"/></c:scatterChart>)"
        + value_axis("500100", "500200", "b", "", axis_title("Seconds since start", "<a:bodyPr/>"))
        + value_axis("500200", "500100", "l", "<c:majorGridlines/>",
                     axis_title("Temperature", R"(<a:bodyPr rot="-5400000" vert="horz"/>)"))
        + R"(</c:plotArea><c:plotVisOnly val="1"/><c:dispBlanksAs val="gap"/></c:chart></c:chartSpace>)";
}

}  // namespace

// Lists the parts in the order write_package stores them. Each .rels part sits in a _rels folder
// beside its owner and carries the owner's file name, which is how a reader finds it. Relationship
// ids count only within one such part, so rId1 can appear in several.
PackageParts template_parts()
{
    return {
        {"[Content_Types].xml", content_types},
        {"_rels/.rels", relationships(relationship("rId1", "officeDocument", "xl/workbook.xml"))},
        {"xl/workbook.xml", workbook},
        {"xl/_rels/workbook.xml.rels",
         relationships(relationship("rId1", "worksheet", "worksheets/sheet1.xml")
                       + relationship("rId2", "styles", "styles.xml")
                       + relationship("rId3", "sharedStrings", "sharedStrings.xml")
                       + relationship("rId4", "worksheet", "worksheets/sheet2.xml"))},
        {"xl/styles.xml", styles},
        {"xl/sharedStrings.xml", shared_strings},
        {"xl/worksheets/sheet1.xml", sheet},
        {"xl/worksheets/sheet2.xml", events_sheet()},
        {"xl/worksheets/_rels/sheet1.xml.rels",
         relationships(relationship("rId1", "drawing", "../drawings/drawing1.xml"))},
        {"xl/drawings/drawing1.xml", drawing()},
        {"xl/drawings/_rels/drawing1.xml.rels", relationships(relationship("rId1", "chart", "../charts/chart1.xml"))},
        {"xl/charts/chart1.xml", chart()},
    };
}
