/*
 * Builds a flat vector of nodes once, in the constructor, and serves the Qt tree model from it.
 * The groups come first, at indices 0 to GroupCount-1, followed by each group's members with their
 * dependents added depth first. Every QModelIndex carries its node's position plus one as internal
 * id, so NodeOf can turn an index back into a node and id 0 never names one. The shape never
 * changes, and expert mode changes only the number of top-level rows. Values are read from the
 * option data on every data call, and Repaint tells the views to fetch them again.
 */
#include "ui/uOptionsModel.h"

#include <QFont>
#include <QThread>

#include "base/uEncoding.h"
#include "strings/uStrings.h"
#include "ui/fBaseFrame.h"

TQXOptionsModel::TQXOptionsModel(TQXOptionData& Options, QObject* Parent)
    : QAbstractItemModel(Parent), FOptions(Options) {
    const auto& Groups = OptionGroups();
    // A group node's Row is its group number, and its Option is only a placeholder that is never
    // read for groups.
    for (int g = 0; g < TQXOptionData::GroupCount; ++g) FNodes.push_back({-1, g, g, TQXOption(0), {}});
    for (int g = 0; g < TQXOptionData::GroupCount; ++g)
        for (size_t i = 0; i < Groups[g].Members.size(); ++i) {
            // AddOptionNode appends the member and then, recursively, its dependents, so a node's
            // children always sit after it in FNodes.
            int Child = AddOptionNode(g, int(i), Groups[g].Members[i]);
            FNodes[g].Children.push_back(Child);
        }
    // An import sets layout options on the worker thread that runs it: the views hear of it on theirs.
    FChanged = TQXScopedConnection(FOptions.Changed, [this](uint8_t, bool) {
        if (QThread::currentThread() == thread()) Repaint();
        else QMetaObject::invokeMethod(this, [this] { Repaint(); }, Qt::QueuedConnection);
    });
}

int TQXOptionsModel::AddOptionNode(int Parent, int Row, TQXOption Option) {
    int Node = int(FNodes.size());
    FNodes.push_back({Parent, Row, -1, Option, {}});
    // Each dependent becomes a child node whose Row is its position in this list; dependents of
    // dependents nest one level further down.
    const TDynByteArray& Dependents = OptionInfos()[Option].Dependents;
    for (size_t i = 0; i < Dependents.size(); ++i) {
        int Child = AddOptionNode(Node, int(i), TQXOption(Dependents[i]));
        FNodes[Node].Children.push_back(Child);
    }
    return Node;
}

void TQXOptionsModel::SetExpertMode(bool Value) {
    if (Value == FExpertMode) return;
    if (Value) {
        // FExpertMode flips between begin and end so that rowCount changes inside the bracket the
        // views expect.
        beginInsertRows({}, qxoExpert, qxoExpert);
        FExpertMode = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, qxoExpert, qxoExpert);
        FExpertMode = false;
        endRemoveRows();
    }
}

uint8_t TQXOptionsModel::NodeOption(const QModelIndex& Index) const {
    int Node = NodeOf(Index);
    // Group nodes answer QXNoOption because their Option field is a placeholder.
    return Node < 0 || FNodes[Node].Group >= 0 ? QXNoOption : uint8_t(FNodes[Node].Option);
}

int TQXOptionsModel::NodeGroup(const QModelIndex& Index) const {
    int Node = NodeOf(Index);
    return Node < 0 ? -1 : FNodes[Node].Group;
}

QModelIndex TQXOptionsModel::OptionIndex(TQXOption Option, int Column) const {
    // The search skips the group nodes and stops at the first node holding the option, so an
    // option placed twice in the tree is found only at its first place.
    for (size_t n = TQXOptionData::GroupCount; n < FNodes.size(); ++n) {
        if (FNodes[n].Option != Option) continue;
        int Top = int(n);
        while (FNodes[Top].Parent >= 0) Top = FNodes[Top].Parent;
        if (Top == qxoExpert && !FExpertMode) return {};
        // The id n + 1 follows the same scheme that NodeOf undoes.
        return createIndex(FNodes[n].Row, Column, quintptr(n + 1));
    }
    return {};
}

bool TQXOptionsModel::IsDisabled(const QModelIndex& Index) const {
    int Node = NodeOf(Index);
    if (Node < 0 || FNodes[Node].Group >= 0) return false;
    if (OptionInfos()[FNodes[Node].Option].ValueType == otToDo) return true;
    int Parent = FNodes[Node].Parent;
    return FNodes[Parent].Group < 0 && OptionInfos()[FNodes[Parent].Option].ValueType == otToDo;
}

const std::vector<TCharName>& TQXOptionsModel::CharNames(TQXOption Option) {
    static const std::vector<TCharName> Delimiters = {{9, "Tab"}, {44, "Comma"}, {59, "Semicolon"}};
    static const std::vector<TCharName> Quotes = {{34, "Double quote"}, {39, "Single quote"}};
    static const std::vector<TCharName> None;
    return Option == qxoCsvDelim ? Delimiters : Option == qxoCsvQuote ? Quotes : None;
}

QString TQXOptionsModel::CharDisplayName(char32_t Char, const std::vector<TCharName>& Names) {
    for (const TCharName& Entry : Names)
        if (Entry.Id == Char && !Entry.Name.isEmpty()) return Entry.Name;
    return TCharComboEditLink::CharDisplayName({Char, QString()});
}

QString TQXOptionsModel::EncodingDisplayName(uint32_t CodePage) {
    const TQXCodePageInfo* Info = TQXEncoding::FindCodePage(CodePage);
    return Info ? QXStr(Info->DisplayName) : QString();
}

QString TQXOptionsModel::ValueText(TQXOption Option) const {
    const TQXOptionInfo& Info = OptionInfos()[Option];
    switch (Info.ValueType) {
    case otBool:
        return FOptions.Bool(Option) ? QXStrings::SYes : QXStrings::SNo;
    case otInt:
        return QString::number(FOptions.Int(Option));
    case otChar:
        return CharDisplayName(char32_t(FOptions.Int(Option)), CharNames(Option));
    case otEnc: {
        QString Name = EncodingDisplayName(uint32_t(FOptions.Int(Option)));
        // An encoding the program does not know still shows, as its number.
        return Name.isEmpty() ? QString::number(FOptions.Int(Option)) : Name;
    }
    default:
        // Other value types show the option's default as text, not its current value.
        return QXStr(Info.Default.AsString());
    }
}

void TQXOptionsModel::RepaintChildren(const QModelIndex& Parent) {
    int Rows = rowCount(Parent);
    if (Rows == 0) return;
    // One dataChanged covers all rows and columns under a parent, then each row's children are
    // covered in turn; the recursion ends at rows with no children.
    emit dataChanged(index(0, 0, Parent), index(Rows - 1, ColCount - 1, Parent));
    for (int r = 0; r < Rows; ++r) RepaintChildren(index(r, 0, Parent));
}

void TQXOptionsModel::Repaint() { RepaintChildren({}); }

QModelIndex TQXOptionsModel::index(int Row, int Column, const QModelIndex& Parent) const {
    if (Row < 0 || Column < 0 || Column >= ColCount) return {};
    if (!Parent.isValid())
        return Row < rowCount() ? createIndex(Row, Column, quintptr(Row + 1)) : QModelIndex();
    // NodeOf is not range-checked here, so Parent must be an index of this model.
    const TNode& P = FNodes[NodeOf(Parent)];
    if (Row >= int(P.Children.size())) return {};
    return createIndex(Row, Column, quintptr(P.Children[Row] + 1));
}

QModelIndex TQXOptionsModel::parent(const QModelIndex& Child) const {
    int Node = NodeOf(Child);
    if (Node < 0 || FNodes[Node].Parent < 0) return {};
    int Parent = FNodes[Node].Parent;
    // Parents are always reported in column 0, the only column that rowCount gives children.
    return createIndex(FNodes[Parent].Row, 0, quintptr(Parent + 1));
}

int TQXOptionsModel::rowCount(const QModelIndex& Parent) const {
    if (!Parent.isValid()) return FExpertMode ? TQXOptionData::GroupCount : TQXOptionData::GroupCount - 1;
    // Cells in the Value and Save columns never have children.
    if (Parent.column() != 0) return 0;
    return int(FNodes[NodeOf(Parent)].Children.size());
}

int TQXOptionsModel::columnCount(const QModelIndex&) const { return ColCount; }

QString TQXOptionsModel::HintText(int Node, int Column) const {
    if (Column == ColSave) return QXStrings::SSaveInPreset;
    const TQXOptionInfo& Info = OptionInfos()[FNodes[Node].Option];
    QString Hint = QXStr(Info.Name);
    // The work-in-progress text goes in parentheses straight after the name; a blank line then
    // precedes the hint, whose CRLF line ends become LF.
    if (Info.ValueType == otToDo) Hint += QStringLiteral("(%1)").arg(QXStrings::SWorkInProgress);
    Hint += QStringLiteral("\n\n") + QXStr(Info.Hint).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return Hint;
}

QVariant TQXOptionsModel::data(const QModelIndex& Index, int Role) const {
    int Node = NodeOf(Index);
    if (Node < 0) return {};
    const TNode& N = FNodes[Node];
    if (N.Group >= 0) {
        if (Role == Qt::DisplayRole && Index.column() == ColName) return QXStr(OptionGroups()[N.Group].Name);
        return {};
    }
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (Index.column() == ColName) return QXStr(OptionInfos()[N.Option].Name);
        if (Index.column() == ColValue) return ValueText(N.Option);
        // The Save column shows Yes or No depending on whether the option is in the save list.
        return FOptions.SaveList().Contains(N.Option) ? QXStrings::SYes : QXStrings::SNo;
    case Qt::FontRole:
        // While IsAll() holds, no row is bold, even if its option is in the save list.
        if (FOptions.SaveList().Contains(N.Option) && !FOptions.IsAll()) {
            QFont Bold;
            Bold.setBold(true);
            return Bold;
        }
        return {};
    case Qt::ToolTipRole:
        return HintText(Node, Index.column());
    case Qt::TextAlignmentRole:
        if (Index.column() == ColSave) return int(Qt::AlignCenter);
        return {};
    default:
        return {};
    }
}

QVariant TQXOptionsModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Orientation != Qt::Horizontal) return {};
    if (Role == Qt::DisplayRole) {
        // Captions are indexed by TColumn; any other section gets an empty variant.
        static const char* const Captions[ColCount] = {"Name", "Value", "Save"};
        return Section >= 0 && Section < ColCount ? QString(Captions[Section]) : QVariant();
    }
    if (Role == Qt::ToolTipRole && Section == ColSave) return QString(QXStrings::SSaveInPreset);
    if (Role == Qt::TextAlignmentRole && Section == ColSave) return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags TQXOptionsModel::flags(const QModelIndex& Index) const {
    int Node = NodeOf(Index);
    if (Node < 0) return Qt::NoItemFlags;
    if (FNodes[Node].Group >= 0) return Qt::ItemIsEnabled;
    // Disabled nodes get no flags at all, so they can be neither selected nor edited. The Name
    // column is only enabled, while Value and Save are selectable and editable.
    if (IsDisabled(Index)) return Qt::NoItemFlags;
    if (Index.column() == ColName) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}
