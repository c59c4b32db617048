#pragma once
// In-place cell editors of the trees: one edit link per kind of value (text, Yes/No, integer,
// character from a named list, encoding), made by one item delegate that asks its frame which link
// a cell gets. A frame loads and stores the value through the link's begin/end hooks.
#include <QAbstractItemView>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QStyledItemDelegate>
#include <QVariant>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QSpinBox;

struct TCharName {
    char32_t Id;
    QString Name; // empty: the character is listed as "%s (U+%.4x)"
};

// (Tree, Node, Edit): the hooks through which a frame loads the editor and stores its value.
using TEditLinkEvent = std::function<void(QAbstractItemView* Tree, const QModelIndex& Node, QWidget* Edit)>;

// A single-line text editor; descendants make other editors. The link lives as a child of its
// editor widget and goes with it.
class TBasicEditLink : public QObject {
    Q_OBJECT
public:
    TEditLinkEvent OnBeginEdit, OnEndEdit;

    // Makes the editor widget; the base makes a QLineEdit.
    virtual QWidget* CreateEdit(QWidget* Parent);

    QAbstractItemView* Tree() const { return FTree; }
    QModelIndex Node() const { return FNode; }
    QWidget* Edit() const { return FEdit; }
    // True from BeginEdit on.
    bool Editing() const { return FEditing; }

    // The link of an editor widget made by the delegate, or nullptr.
    static TBasicEditLink* OfEdit(QWidget* Edit);

    // Remembers the cell, makes the editor and becomes its child.
    QWidget* PrepareEdit(QAbstractItemView* ATree, const QModelIndex& ANode, QWidget* Parent);
    // Loads the editor once: OnBeginEdit, else the model's EditRole (else DisplayRole) value.
    void BeginEdit();
    // Stores the editor's value: OnEndEdit, else setData(Node, Value(), Qt::EditRole).
    void EndEdit();

    // The editor's value as the default store writes it, and the default load.
    virtual QVariant Value() const;
    virtual void SetValue(const QVariant& AValue);

signals:
    // The editor asks to be stored and closed (a choice that ends editing at once).
    void EndEditRequested(QWidget* Edit);

protected:
    void RequestEndEdit();

private:
    QPointer<QAbstractItemView> FTree;
    QPersistentModelIndex FNode;
    QWidget* FEdit = nullptr;
    bool FEditing = false;
};

// A check box whose caption follows its state: "Yes" or "No".
class TCheckBoxEditLink : public TBasicEditLink {
    Q_OBJECT
public:
    QWidget* CreateEdit(QWidget* Parent) override;
    QVariant Value() const override;
    // A string loads as checked when it is "Yes"; anything else by its truth value.
    void SetValue(const QVariant& AValue) override;
    QCheckBox* CheckBox() const;
};

// An integer spin box; IncBase >= 2 steps through the powers of two between Min and Max, wrapping.
class TSpinEditLink : public TBasicEditLink {
    Q_OBJECT
public:
    TSpinEditLink(int Min, int Max, int Inc, int IncBase);
    QWidget* CreateEdit(QWidget* Parent) override;
    QVariant Value() const override;
    void SetValue(const QVariant& AValue) override;
    QSpinBox* SpinBox() const;

    // The power-of-two steps: the value after one step up or down within [Min, Max].
    static int PowerStepUp(int Value, int Min, int Max);
    static int PowerStepDown(int Value, int Min, int Max);

private:
    int FMin, FMax, FInc, FIncBase;
};

// An editable list holding exactly one character: a typed printable key replaces the text, a paste
// keeps its first character. Item data (Qt::UserRole) is the character's code.
class TCharComboEditLink : public TBasicEditLink {
    Q_OBJECT
public:
    explicit TCharComboEditLink(std::vector<TCharName> CharList);
    QWidget* CreateEdit(QWidget* Parent) override;
    // The chosen character as a one-character string (empty when the box is empty).
    QVariant Value() const override;
    // Selects the item of the value's character (a code or a string), else shows the character.
    void SetValue(const QVariant& AValue) override;
    QComboBox* ComboBox() const;

    // The item the box shows (its text unchanged since it was chosen), or -1.
    int SelectedItem() const;
    // The character in the box: the selected item's code, else the text's first character, else 0.
    char32_t Char() const;

    // An entry's caption: its name, or "<char> (U+<code, four or more lower-case hex digits>)".
    static QString CharDisplayName(const TCharName& Entry);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ComboChange(const QString& Text);
    std::vector<TCharName> FCharList;
};

// An editable list of encoding display names without completion; choosing an entry leaves its code
// page number in the box and ends editing.
class TEncodingEditLink : public TBasicEditLink {
    Q_OBJECT
public:
    QWidget* CreateEdit(QWidget* Parent) override;
    QVariant Value() const override;
    void SetValue(const QVariant& AValue) override;
    QComboBox* ComboBox() const;

    // The code pages listed, in order: the single-byte default, UTF-8, UTF-16 LE, ASCII, UTF-7,
    // UTF-16 BE.
    static const std::vector<unsigned>& ListedCodePages();

private:
    void EncodingSelect(int Index);
};

// The delegate of a view whose cells are edited through edit links. OnCreateEditor returns a new
// link (owned from then on) or nullptr for "no editor here". Enter stores and closes, Escape
// discards, leaving the editor stores.
class TQXEditLinkDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TQXEditLinkDelegate(QAbstractItemView* Tree);

    std::function<TBasicEditLink*(const QModelIndex& Node)> OnCreateEditor;

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                          const QModelIndex& Index) const override;
    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override;
    void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override;
    void updateEditorGeometry(QWidget* Editor, const QStyleOptionViewItem& Option,
                              const QModelIndex& Index) const override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void CommitAndClose(QWidget* Editor);
    QAbstractItemView* FTree;
};

// Stores and closes the editor open on the view's current cell, if any, so that a menu item or a
// panel that takes over the cell starts from what was typed.
void EndCellEditing(QAbstractItemView& View);
