// Both window forms after set-up, checked against tables of their objects and properties.
#include "LoadDeviceWindow.h"
#include "LoadMainWindow.h"
#include "register_images.h"

#include <QApplication>
#include <QDebug>
#include <QTranslator>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Checks two window forms by looking objects up by name and comparing them with table rows: class,
// parent, geometry, sibling order, property values, image sizes and combo entries. The test bodies
// hold the tables and the expect functions walk them, mostly through object_named, so a missing or
// shared name fails instead of checking some other object. Further tests show the windows, record
// the translation lookups made during set-up, and translate a second time to see what survives.
// FormTest registers the images once beforehand, because the image tables depend on them.
struct Placement {
    const char* name;
    // Compared with the exact name in the meta object, so a subclass does not match.
    const char* class_name;
    const char* parent;
    QRect geometry;  // null where the window places the object
};

// Enums and flags enter expected through QVariant::fromValue, which keeps their own type in the
// variant.
struct Property {
    const char* object;
    const char* name;
    QVariant expected;
};

// An image-bearing property and the pixel size of the file it must come from.
struct Image {
    const char* object;
    const char* property;
    // The size stored in the file, not the size the widget shows it at.
    QSize file_size;
};

// The texts stand in index order; an empty list demands a combo box without entries.
struct Items {
    const char* combo;
    QStringList texts;
};

// Renders a variant the way qDebug would, for failure messages, since the test library has no
// readable form for QVariant.
QString as_text(const QVariant& value)
{
    QString text;
    QDebug(&text) << value;
    return text;
}

// Returns null when no object bears the name and also when several descendants share it, so a
// caller that asserts on null catches both cases.
QObject* object_named(QMainWindow& window, const char* name)
{
    const QString wanted = QLatin1String(name);
    // findChildren searches only below the window, so the window's own name is tried first; rows
    // can then use "MainWindow" as an object or as a parent.
    if (window.objectName() == wanted)
        return &window;
    const QList<QObject*> found = window.findChildren<QObject*>(wanted);
    return found.size() == 1 ? found.front() : nullptr;
}

// Starts from the application's font, so family and weight follow the machine running the test and
// only the point size is pinned.
QFont app_font_in_points(int points)
{
    QFont font = QApplication::font();
    font.setPointSize(points);
    return font;
}

QFont app_font_without_antialiasing()
{
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Stretch factors stay at 0 and take part in the comparison, so a form that sets a stretch fails
// too.
QSizePolicy policy(QSizePolicy::Policy both)
{
    return QSizePolicy(both, both);
}

// Works in two passes: the first checks each row alone and groups the objects by parent, the
// second compares each group's order with the parent's own list of children. A failed ASSERT
// leaves only this function, so the remaining rows and the order check are skipped while the
// calling test goes on.
void expect_placements(QMainWindow& window, const std::vector<Placement>& rows)
{
    // Parents are kept in order of first appearance, so order failures come out in table order.
    std::vector<std::pair<QObject*, QObjectList>> children_in_table_order;
    for (const Placement& row : rows) {
        SCOPED_TRACE(row.name);
        QObject* object = object_named(window, row.name);
        ASSERT_NE(object, nullptr) << "missing or not unique";
        EXPECT_STREQ(object->metaObject()->className(), row.class_name);
        QObject* parent = object_named(window, row.parent);
        EXPECT_EQ(object->parent(), parent);
        // An empty {} in a row makes a null rectangle of zero width and height. QAction rows must
        // use it, because an action is no widget and has no geometry to read.
        if (!row.geometry.isNull()) {
            EXPECT_EQ(qobject_cast<QWidget*>(object)->geometry(), row.geometry);
        }
        auto sibling_list = std::find_if(children_in_table_order.begin(), children_in_table_order.end(),
                                         [&](const auto& entry) { return entry.first == parent; });
        // insert may move the vector's storage, so its returned iterator replaces the old one
        // before the object is appended.
        if (sibling_list == children_in_table_order.end())
            sibling_list = children_in_table_order.insert(sibling_list, {parent, {}});
        sibling_list->second.append(object);
    }
    // Creation order is stacking and focus order: siblings must stand in table order.
    for (const auto& [parent, expected] : children_in_table_order) {
        // The parent may own children that no row names, so the actual list is filtered to the
        // expected objects first. If label_2 were created before devices_combo_box, this would
        // give "label_2 devices_combo_box" against the table's "devices_combo_box label_2".
        QStringList actual_names, expected_names;
        for (QObject* child : parent->children())
            if (expected.contains(child))
                actual_names << child->objectName();
        for (QObject* child : expected)
            expected_names << child->objectName();
        // Joined into one string, so a failure prints both complete orders side by side.
        EXPECT_EQ(actual_names.join(QLatin1Char(' ')).toStdString(),
                  expected_names.join(QLatin1Char(' ')).toStdString());
    }
}

// Reads each value through the property system by name, which lets one loop cover every widget
// class in the tables.
void expect_properties(QMainWindow& window, const std::vector<Property>& rows)
{
    for (const Property& row : rows) {
        QObject* object = object_named(window, row.object);
        ASSERT_NE(object, nullptr) << row.object;
        const QVariant actual = object->property(row.name);
        // property() returns an invalid variant for a name the object does not have, so a misspelt
        // row stops here instead of being compared.
        ASSERT_TRUE(actual.isValid()) << row.object << "." << row.name;
        // Compared inside EXPECT_TRUE so that the message can show both values through as_text.
        EXPECT_TRUE(actual == row.expected) << row.object << "." << row.name << ": " << qPrintable(as_text(actual))
                                            << " instead of " << qPrintable(as_text(row.expected));
    }
}

void expect_images(QMainWindow& window, const std::vector<Image>& rows)
{
    for (const Image& row : rows) {
        SCOPED_TRACE(std::string(row.object) + "." + row.property);
        QObject* object = object_named(window, row.object);
        ASSERT_NE(object, nullptr);
        const QVariant value = object->property(row.property);
        // Larger than the bitmap files in the tables. QIcon shrinks a bitmap to fit the request
        // but does not enlarge it, so a 24 by 24 file still answers 24 by 24. An SVG icon is drawn
        // at the requested size, which is why menuHelp is listed with 1024 by 1024.
        const QSize largest(1024, 1024);
        // Icon properties hold a QIcon and are asked for a pixmap; the label's pixmap property
        // holds a QPixmap, which is measured directly.
        const QSize size =
            value.canConvert<QIcon>() ? value.value<QIcon>().pixmap(largest).size() : value.value<QPixmap>().size();
        EXPECT_EQ(size, row.file_size);
    }
}

void expect_items(QMainWindow& window, const std::vector<Items>& rows)
{
    for (const Items& row : rows) {
        auto* combo = window.findChild<QComboBox*>(QLatin1String(row.combo));
        ASSERT_NE(combo, nullptr) << row.combo;
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        EXPECT_EQ(texts, row.texts) << row.combo;
        // A combo box selects the first entry it receives and reports -1 while it is empty, so
        // this also shows that set-up chose no other entry.
        EXPECT_EQ(combo->currentIndex(), row.texts.isEmpty() ? -1 : 0) << row.combo;
    }
}

// Demands a widget that paints itself opaque white in each state and leaves the remaining palette
// roles to inheritance.
void expect_white_background(QMainWindow& window, const char* name)
{
    SCOPED_TRACE(name);
    auto* widget = qobject_cast<QWidget*>(object_named(window, name));
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->autoFillBackground());
    const QPalette palette = widget->palette();
    // Checking one group would miss a window that turns another colour when it loses focus or is
    // disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (auto role : {QPalette::Base, QPalette::Window}) {
            // A brush without a pattern paints nothing even if its colour is white, so the style
            // is checked besides the colour.
            EXPECT_EQ(palette.brush(group, role).style(), Qt::SolidPattern);
            // HexArgb puts alpha first, so a transparent white, "#00ffffff", fails.
            EXPECT_EQ(palette.color(group, role).name(QColor::HexArgb).toStdString(), "#ffffffff")
                << "group " << group << ", role " << role;
        }
    // The resolve mask has one bit for each role set explicitly. Base is role 9 and Window role
    // 10, so the expected mask is 512 + 1024 = 1536.
    EXPECT_EQ(palette.resolve(), (1u << QPalette::Base) | (1u << QPalette::Window)) << "other roles set";
}

using Lookups = std::vector<std::pair<std::string, std::string>>;  // context, source text

// Records every text lookup so the tests can see which texts are translated, and under which context.
class RecordingTranslator : public QTranslator {
public:
    // No message file is loaded, which the base class would report as empty; answering false makes
    // this count as a translator with content.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        lookups.emplace_back(context, source);
        // A null string means no translation was found, so Qt falls back to the source text and
        // the form keeps its own wording.
        return {};
    }
    // Mutable because translate() is const in QTranslator yet has to add to the list.
    mutable Lookups lookups;
};

// Keeps the given order. The lists are compared as vectors, so a repeated, extra or reordered
// lookup fails.
Lookups in_main_window_context(const std::vector<std::string>& texts)
{
    Lookups lookups;
    for (const std::string& text : texts)
        lookups.emplace_back("MainWindow", text);
    return lookups;
}

// Sets up a form on a window that already has a name, recording the lookups.
template <typename Form> Lookups lookups_of_set_up()
{
    RecordingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    translator.lookups.clear();  // Qt's own layout-direction lookup on installation
    QMainWindow window;
    // Named before set-up for two reasons: setupUi must keep a name that is already there, and
    // this name must not turn up as a translation context.
    window.setObjectName(QStringLiteral("already_named"));
    Form form;
    form.setupUi(&window);
    // Ends the recording right after set-up, before the checks below and the destruction of the
    // window can add anything.
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(window.objectName(), QStringLiteral("already_named"));
    return translator.lookups;
}

class FormTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so each window is built with the images
    // already available.
    static void SetUpTestSuite() { register_images(); }
};

TEST_F(FormTest, ChooserFormMatchesItsTables)
{
    // The window is not shown in this test, so geometries are read before any layout that showing
    // would trigger.
    LoadMainWindow window;
    // Within one parent the rows must follow creation order: the two actions, centralwidget and
    // menu_bar under MainWindow, then devices_combo_box before label_2 under centralwidget.
    expect_placements(window,
                      {
                          {"action_about", "QAction", "MainWindow", {}},
                          {"action_compare_sensors", "QAction", "MainWindow", {}},
                          {"centralwidget", "QWidget", "MainWindow", {}},
                          {"devices_combo_box", "QComboBox", "centralwidget", {70, 140, 500, 25}},
                          {"label_2", "QLabel", "centralwidget", {160, 20, 311, 91}},
                          {"menu_bar", "QMenuBar", "MainWindow", {0, 0, 632, 22}},
                          {"menuHelp", "QMenu", "menu_bar", {}},
                      });
    // Size, minimum and maximum are all 632 by 232, which keeps the user from resizing the window.
    expect_properties(window,
                      {
                          {"MainWindow", "objectName", QStringLiteral("MainWindow")},
                          {"MainWindow", "size", QSize(632, 232)},
                          {"MainWindow", "minimumSize", QSize(632, 232)},
                          {"MainWindow", "maximumSize", QSize(632, 232)},
                          {"MainWindow", "sizePolicy", policy(QSizePolicy::Maximum)},
                          {"MainWindow", "windowTitle", QStringLiteral("Caldrix")},
                          {"devices_combo_box", "sizePolicy", policy(QSizePolicy::Fixed)},
                          {"devices_combo_box", "minimumSize", QSize(500, 25)},
                          {"devices_combo_box", "maximumSize", QSize(500, 25)},
                          {"devices_combo_box", "font", app_font_without_antialiasing()},
                          {"label_2", "text", QString()},
                          {"label_2", "scaledContents", true},
                          {"menu_bar", "layoutDirection", QVariant::fromValue(Qt::RightToLeft)},
                          {"menuHelp", "title", QString()},
                          {"action_about", "text", QStringLiteral("About . . .")},
                          {"action_compare_sensors", "text", QStringLiteral("Compare Sensors\u2026")},
                      });
    // The logo's 311 by 91 pixels equal the geometry of label_2 above, so scaledContents has
    // nothing to stretch at that size.
    expect_images(window,
                  {
                      {"MainWindow", "windowIcon", {256, 256}},
                      {"label_2", "pixmap", {311, 91}},
                      {"menuHelp", "icon", {1024, 1024}},  // the info sign scales to any size
                  });
    // Set-up leaves the device list empty, so expect_items requires a current index of -1.
    expect_items(window, {{"devices_combo_box", {}}});
    expect_white_background(window, "MainWindow");
}

TEST_F(FormTest, DeviceFormMatchesItsTables)
{
    LoadDeviceWindow window;
    // Rows are grouped by parent only as far as order needs it: temperature_display and
    // paused_label are compared with each other, not with the children of centralwidget around
    // them.
    expect_placements(window,
                      {
                          {"centralwidget", "QWidget", "MainWindow", {}},
                          {"begin_recording_button", "QPushButton", "centralwidget", {60, 10, 101, 51}},
                          {"temperature_frame", "QFrame", "centralwidget", {220, 10, 201, 101}},
                          {"temperature_display", "QLabel", "temperature_frame", {0, 20, 201, 61}},
                          {"paused_label", "QLabel", "temperature_frame", {60, 10, 61, 16}},
                          {"temperature_unit_selection", "QComboBox", "centralwidget", {450, 10, 130, 22}},
                          {"pause_button", "QPushButton", "centralwidget", {450, 60, 121, 31}},
                          {"recording_interval_combo", "QComboBox", "centralwidget", {40, 90, 151, 22}},
                          {"label", "QLabel", "centralwidget", {40, 70, 151, 20}},
                          {"graphWidget", "QwtPlot", "centralwidget", {10, 170, 601, 221}},
                          {"save_button", "QPushButton", "centralwidget", {10, 130, 121, 31}},
                          {"clear_button", "QPushButton", "centralwidget", {130, 130, 131, 31}},
                          {"custom_note_line_edit", "QLineEdit", "centralwidget", {400, 130, 161, 20}},
                          {"label_2", "QLabel", "centralwidget", {280, 130, 111, 20}},
                          {"menubar", "QMenuBar", "MainWindow", {0, 0, 632, 21}},
                      });
    // The property has the flags type Qt::Alignment. AlignTrailing is the same bit as AlignRight,
    // so the value is 0x02 | 0x80 = 0x82.
    const QVariant right_aligned = QVariant::fromValue(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    const QFont ten_points = app_font_in_points(10);
    expect_properties(
        window,
        {
            {"MainWindow", "objectName", QStringLiteral("MainWindow")},
            {"MainWindow", "windowModality", QVariant::fromValue(Qt::NonModal)},
            {"MainWindow", "size", QSize(632, 441)},
            {"MainWindow", "minimumSize", QSize(632, 441)},
            {"MainWindow", "maximumSize", QSize(632, 441)},
            {"MainWindow", "sizePolicy", policy(QSizePolicy::Fixed)},
            {"MainWindow", "windowTitle", QStringLiteral("Caldrix")},
            {"begin_recording_button", "text", QStringLiteral("Begin\nRecording")},
            {"temperature_frame", "frameShape", QVariant::fromValue(QFrame::NoFrame)},
            {"temperature_frame", "frameShadow", QVariant::fromValue(QFrame::Plain)},
            {"temperature_display", "font", app_font_in_points(30)},
            {"temperature_display", "alignment", right_aligned},
            {"temperature_display", "text", QString()},
            {"paused_label", "font", app_font_in_points(12)},
            {"paused_label", "text", QStringLiteral("Paused")},
            {"temperature_unit_selection", "sizePolicy", policy(QSizePolicy::Fixed)},
            {"temperature_unit_selection", "minimumSize", QSize(130, 22)},
            {"temperature_unit_selection", "maximumSize", QSize(130, 22)},
            {"temperature_unit_selection", "contextMenuPolicy", QVariant::fromValue(Qt::DefaultContextMenu)},
            {"pause_button", "text", QStringLiteral("Pause Reading")},
            {"label", "text", QStringLiteral("Recording Interval")},
            {"label", "scaledContents", true},
            {"label", "alignment", QVariant::fromValue(Qt::Alignment(Qt::AlignCenter))},
            {"save_button", "font", ten_points},
            {"save_button", "toolTip", QStringLiteral("Export the plot into .xlsx file")},
            {"save_button", "text", QStringLiteral("Save Plot")},
            {"save_button", "iconSize", QSize(32, 32)},
            {"save_button", "checkable", false},
            {"save_button", "flat", true},
            {"clear_button", "font", ten_points},
            {"clear_button", "layoutDirection", QVariant::fromValue(Qt::LeftToRight)},
            {"clear_button", "autoFillBackground", false},
            {"clear_button", "toolTip", QStringLiteral("Clear current plot and recorded data")},
            {"clear_button", "text", QStringLiteral("Clear Plot")},
            {"clear_button", "iconSize", QSize(32, 32)},
            {"clear_button", "checkable", false},
            {"clear_button", "flat", true},
            {"custom_note_line_edit", "text", QString()},
            {"label_2", "text", QStringLiteral("Custom Note:")},
            {"label_2", "scaledContents", true},
            {"label_2", "alignment", right_aligned},
        });
    // These are file sizes, 24 and 36 pixels, and differ from the 32 by 32 iconSize in the table
    // above, which only limits how large the buttons draw them.
    expect_images(window,
                  {
                      {"MainWindow", "windowIcon", {256, 256}},
                      {"save_button", "icon", {24, 24}},
                      {"clear_button", "icon", {36, 36}},
                  });
    // Entry order matters because selections are made by index: 4 in the interval list means
    // "10m", as the retranslation test relies on.
    expect_items(window,
                 {
                     {"temperature_unit_selection", {QStringLiteral("Celcius"), QStringLiteral("Fahrenheit")}},
                     {"recording_interval_combo",
                      {QStringLiteral("100ms"), QStringLiteral("1s"), QStringLiteral("10s"), QStringLiteral("1m"),
                       QStringLiteral("10m"), QStringLiteral("1h")}},
                 });
    expect_white_background(window, "MainWindow");
    expect_white_background(window, "temperature_frame");
}

TEST_F(FormTest, ChooserMenuIsOneInfoIconAtTheRightHoldingAboutThenCompareSensors)
{
    LoadMainWindow window;
    // Shown first so that the menu bar is laid out before actionGeometry is read.
    window.show();
    QMenuBar* bar = window.menuBar();
    auto* help = window.findChild<QMenu*>(QStringLiteral("menuHelp"));
    // QMainWindow::menuBar() creates an empty bar when none is set, so the name proves that this
    // one came from the form.
    ASSERT_EQ(bar->objectName(), QStringLiteral("menu_bar"));
    ASSERT_EQ(bar->actions(), QList<QAction*>{help->menuAction()});
    EXPECT_TRUE(help->menuAction()->text().isEmpty());
    EXPECT_FALSE(help->menuAction()->icon().isNull());
    // The bar runs right to left, which puts its single entry at the right edge. In a bar 632 wide
    // its left side must lie beyond 316.
    EXPECT_GT(bar->actionGeometry(help->menuAction()).left(), bar->width() / 2);
    const QList<QAction*> entries = help->actions();
    // Two actions and the separator between them; asserted so that the indexing below stays in
    // range.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0], window.findChild<QAction*>(QStringLiteral("action_about")));
    EXPECT_TRUE(entries[1]->isSeparator());
    EXPECT_EQ(entries[2], window.findChild<QAction*>(QStringLiteral("action_compare_sensors")));
}

TEST_F(FormTest, DeviceFormShowsEveryWidgetAndAnEmptyMenuBar)
{
    LoadDeviceWindow window;
    window.show();
    EXPECT_TRUE(window.menuBar()->actions().isEmpty());
    // A bar created on demand would be empty as well, so the name is needed to tell the form's own
    // bar from it.
    EXPECT_EQ(window.menuBar()->objectName(), QStringLiteral("menubar"));
    const Ui_Device_Window& ui = window.ui;
    // The element type is spelled out because the members are pointers to different widget
    // classes, from which no common type is deduced.
    for (QWidget* widget : std::initializer_list<QWidget*>{
             ui.begin_recording_button, ui.temperature_frame, ui.temperature_display, ui.paused_label,
             ui.temperature_unit_selection, ui.pause_button, ui.recording_interval_combo, ui.label, ui.graphWidget,
             ui.save_button, ui.clear_button, ui.custom_note_line_edit, ui.label_2}) {
        // isVisible() is true only when the ancestors are visible too, so this relies on the
        // show() above and also covers a hidden parent.
        EXPECT_TRUE(widget->isVisible()) << qPrintable(widget->objectName());
    }
}

TEST_F(FormTest, TranslatableTextsAreLookedUpUnderMainWindowWhateverTheWindowIsNamed)
{
    // Texts that stay empty, such as the menu's title, are absent from the list, so looking one up
    // would fail the comparison.
    EXPECT_EQ(lookups_of_set_up<Ui_Choose_Device_Window>(),
              in_main_window_context({"Caldrix", "About . . .", "Compare Sensors\u2026"}));
    // The order is that of the lookups during set-up, with combo entries in index order.
    EXPECT_EQ(lookups_of_set_up<Ui_Device_Window>(),
              in_main_window_context({
                  "Caldrix",
                  "Begin\nRecording",
                  "Paused",
                  "Celcius",
                  "Fahrenheit",
                  "Pause Reading",
                  "100ms",
                  "1s",
                  "10s",
                  "1m",
                  "10m",
                  "1h",
                  "Recording Interval",
                  "Export the plot into .xlsx file",
                  "Save Plot",
                  "Clear current plot and recorded data",
                  "Clear Plot",
                  "Custom Note:",
              }));
}

TEST_F(FormTest, RetranslatingKeepsTheLogoAndTheSelectorPositions)
{
    LoadMainWindow chooser;
    chooser.ui.retranslateUi(&chooser);
    // Setting a QLabel's text discards its pixmap, so a second translation that touched the text
    // of label_2 would lose the logo.
    EXPECT_EQ(chooser.ui.label_2->pixmap(Qt::ReturnByValue).size(), QSize(311, 91));

    LoadDeviceWindow device;
    // Both selections differ from the initial index 0, so a translation that refilled the lists
    // and reset them would show.
    device.ui.temperature_unit_selection->setCurrentIndex(1);
    device.ui.recording_interval_combo->setCurrentIndex(4);
    device.ui.retranslateUi(&device);
    // Comparing the text checks position and wording together: index 1 is "Fahrenheit" and index 4
    // is "10m".
    EXPECT_EQ(device.ui.temperature_unit_selection->currentText(), QStringLiteral("Fahrenheit"));
    EXPECT_EQ(device.ui.recording_interval_combo->currentText(), QStringLiteral("10m"));
}

}  // namespace
