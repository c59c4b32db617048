/*
 * Serves the scan result list to Qt views as a two-level tree without copying it. Each index's
 * internal id encodes its level: 0 for a file row, or the file index + 1 for a string row beneath
 * it, so parent, FileIndex and StringIndex decode it without any lookup. data derives texts,
 * fonts, colours, budget marks and alignment per role from the store and from the view's expansion
 * and row-position callbacks. setData writes an edited string back into the store, and a
 * replacement of the store resets the model through the connection made in the constructor.
 */
#include "ui/uResultModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "engine/uQuorix.h"
#include "strings/uStrings.h"

namespace {

// Top-level rows carry 0; a string row carries its file's index + 1.
constexpr quintptr FileRowId = 0;

QString Utf8(std::string_view Text) { return QString::fromUtf8(Text.data(), qsizetype(Text.size())); }

// Error-free rows stripe only even rows; odd rows get an invalid colour, which data turns into no
// brush. Empty and failed files each get their own pair of tints.
QColor RowColor(TQXScanError Error, bool Even) {
    if (Error == qxeNone) return Even ? QColor(242, 242, 242) : QColor();
    if (Error == qxeEmpty) return Even ? QColor(182, 221, 232) : QColor(219, 238, 243);
    return Even ? QColor(230, 185, 184) : QColor(242, 221, 220);
}

// The mark of a text too long for its length field.
const QIcon& BudgetIcon() {
    // Built once on first use and shared by every cell that overflows its budget; the lambda draws
    // a filled disc on a transparent 10×10 pixmap.
    static const QIcon Icon = [] {
        QPixmap Mark(10, 10);
        Mark.fill(Qt::transparent);
        QPainter Painter(&Mark);
        Painter.setRenderHint(QPainter::Antialiasing);
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(QColor(200, 0, 0));
        Painter.drawEllipse(1, 1, 8, 8);
        return QIcon(Mark);
    }();
    return Icon;
}

} // namespace

// Rows address the store by position, so replacing the store must reset the model and drop every
// index the views hold.
TQXResultModel::TQXResultModel(TQXList& AList, QObject* Parent)
    : QAbstractItemModel(Parent), FList(AList),
      FStoreReplaced(AList.StoreReplaced, [this] { Reload(); }) {}

void TQXResultModel::Reload() {
    beginResetModel();
    endResetModel();
}

const TQXData& TQXResultModel::Record(int File) const { return FList[File]; }

int TQXResultModel::ChildCount(int File) const {
    const TQXData& R = Record(File);
    // Only an error-free file with at least two strings has children, because string 0 is shown on
    // the file row itself. A file with 4 strings gets 3 child rows; a file with 1 string gets
    // none.
    return R.Error == qxeNone && R.TextCount() > 1 ? int(R.TextCount() - 1) : 0;
}

QModelIndex TQXResultModel::index(int Row, int Column, const QModelIndex& Parent) const {
    if (Row < 0 || Column < 0 || Column >= ColumnCount) return {};
    if (!Parent.isValid()) return Row < FList.Count() ? createIndex(Row, Column, FileRowId) : QModelIndex();
    if (Parent.internalId() != FileRowId || Row >= ChildCount(Parent.row())) return {};
    // The id is the parent row + 1, so it can never equal FileRowId. For example, child row 1 of
    // file 3 carries id 4, which FileIndex turns back into 3 and StringIndex into 2.
    return createIndex(Row, Column, quintptr(Parent.row()) + 1);
}

QModelIndex TQXResultModel::parent(const QModelIndex& Index) const {
    if (!Index.isValid() || Index.internalId() == FileRowId) return {};
    return createIndex(int(Index.internalId() - 1), 0, FileRowId);
}

int TQXResultModel::rowCount(const QModelIndex& Parent) const {
    if (!Parent.isValid()) return FList.Count();
    // Only column 0 of a file row has children; string rows are leaves.
    if (Parent.internalId() != FileRowId || Parent.column() != 0) return 0;
    return ChildCount(Parent.row());
}

int TQXResultModel::columnCount(const QModelIndex&) const { return ColumnCount; }

bool TQXResultModel::hasChildren(const QModelIndex& Parent) const { return rowCount(Parent) > 0; }

int TQXResultModel::FileIndex(const QModelIndex& Index) const {
    return Index.internalId() == FileRowId ? Index.row() : int(Index.internalId() - 1);
}

int TQXResultModel::StringIndex(const QModelIndex& Index) const {
    return Index.internalId() == FileRowId ? 0 : Index.row() + 1;
}

TQXText* TQXResultModel::NodeText(const QModelIndex& Index) const {
    if (!Index.isValid()) return nullptr;
    const TQXData& R = Record(FileIndex(Index));
    if (R.Error != qxeNone || R.TextCount() == 0) return nullptr;
    // The strings of all files sit in one text list, and each file's run starts at FStartIndex;
    // the string index selects within that run.
    return &FList.TextList()[R.FStartIndex + uint32_t(StringIndex(Index))];
}

bool TQXResultModel::ShowsString(const QModelIndex& Index) const {
    if (!NodeText(Index)) return false;
    if (Index.internalId() != FileRowId) return true;
    // A file row shows its own string only when it has no child rows or is expanded; collapsed
    // with children, it shows a count instead.
    return ChildCount(Index.row()) == 0 || IsExpanded(Index.row());
}

int64_t TQXResultModel::AbsoluteIndex(const QModelIndex& Index) const {
    if (!Index.isValid()) return -1;
    if (OnShownRow) return OnShownRow(Index);
    // Without the view's callback only file rows have a known position; string rows get -1, which
    // the stripe test in data treats as odd.
    return Index.internalId() == FileRowId ? Index.row() : -1;
}

bool TQXResultModel::BudgetLimited() const { return FList.TextBudget({}).Limit <= 0xFFFF; }

QVariant TQXResultModel::data(const QModelIndex& Index, int Role) const {
    if (!Index.isValid()) return {};
    const int File = FileIndex(Index);
    const TQXData& R = Record(File);
    const bool FileRow = Index.internalId() == FileRowId;
    // Counting marks a collapsed file row with children, whose Text cell shows the string count in
    // bold instead of string 0.
    const bool Counting = FileRow && ChildCount(File) > 0 && !IsExpanded(File);
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (Index.column() == colFile) return FileRow ? Utf8(FList.GetShortFileName(File)) : QString();
        // A file's error text replaces both the count and the string.
        if (R.Error != qxeNone) return QString::fromUtf8(ScanErrorText(R.Error));
        if (Counting)
            return Utf8(QXStrings::Format(QXStrings::SStringsInFile, {std::to_string(R.TextCount())}));
        if (const TQXText* Text = NodeText(Index)) return Utf8(Text->Value.View());
        return QString();
    case Qt::FontRole: {
        if (Counting) {
            QFont Bold;
            Bold.setBold(true);
            return Bold;
        }
        // Strikeout marks a string that the list reports as filtered for this file and string
        // index.
        if (Index.column() == colText && NodeText(Index) && FList.GetIsFiltred(File, StringIndex(Index))) {
            QFont Struck;
            Struck.setStrikeOut(true);
            return Struck;
        }
        return {};
    }
    case Qt::ForegroundRole: {
        const TQXText* Text = Index.column() == colText && !Counting ? NodeText(Index) : nullptr;
        if (!Text || Text->ManualFilter == tmfNone) return {};
        return QBrush(Text->ManualFilter == tmfApply ? QColor(139, 0, 0) : QColor(0, 100, 0));
    }
    case Qt::BackgroundRole: {
        // Stripes follow the row's position among the shown rows, so they keep alternating when
        // files are expanded; the tint pair depends on the file's error.
        QColor Color = RowColor(R.Error, AbsoluteIndex(Index) % 2 == 0);
        return Color.isValid() ? QVariant(QBrush(Color)) : QVariant();
    }
    case Qt::DecorationRole:
    case Qt::ToolTipRole: {
        const TQXText* Text = Index.column() == colText && ShowsString(Index) ? NodeText(Index) : nullptr;
        // Strings that fit their length field get neither mark nor tip; both roles pass the same
        // test, so the icon and its explanation appear together.
        if (!Text || FList.TextFits(Text->Value.View())) return {};
        if (Role == Qt::DecorationRole) return BudgetIcon();
        TQXList::TQXTextBudget Budget = FList.TextBudget(Text->Value.View());
        // The tip gives the length and the limit, in characters or in bytes depending on how the
        // budget measured them.
        return Utf8(QXStrings::Format(Budget.InChars ? QXStrings::SCharBudgetOver : QXStrings::SByteBudgetOver,
                                      {std::to_string(Budget.Length), std::to_string(Budget.Limit)}));
    }
    case Qt::TextAlignmentRole: {
        // A row of several lines, perhaps cut to half the frame, shows its first lines.
        const TQXText* Text = Index.column() == colText && ShowsString(Index) ? NodeText(Index) : nullptr;
        if (!Text || Text->Value.View().find('\n') == std::string_view::npos) return {};
        return int(Qt::AlignLeft | Qt::AlignTop);
    }
    default:
        return {};
    }
}

QVariant TQXResultModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole) return {};
    return Section == colFile ? QStringLiteral("File") : QStringLiteral("Text");
}

Qt::ItemFlags TQXResultModel::flags(const QModelIndex& Index) const {
    if (!Index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags Flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only cells that show an actual string can be edited, so error texts and counts never reach
    // setData.
    if (Index.column() == colText && ShowsString(Index)) Flags |= Qt::ItemIsEditable;
    return Flags;
}

bool TQXResultModel::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
    if (Role != Qt::EditRole || !(flags(Index) & Qt::ItemIsEditable)) return false;
    TQXText* Text = NodeText(Index);
    const QByteArray Utf8Text = Value.toString().toUtf8();
    const std::string_view NewValue(Utf8Text.constData(), size_t(Utf8Text.size()));
    // An editor that closes unchanged keeps the scanned text where it is.
    if (Text->Value.View() == NewValue) return true;
    Text->Value = NewValue;
    // The signal spans from the File column to the edited cell, so both cells of the row are
    // redrawn.
    emit dataChanged(Index.siblingAtColumn(colFile), Index);
    return true;
}

void TQXResultModel::NotifyRowChanged(const QModelIndex& Index) {
    // Covers both columns of the row; an invalid index is ignored.
    if (Index.isValid()) emit dataChanged(Index.siblingAtColumn(colFile), Index.siblingAtColumn(colText));
}
