// What the user's mouse and keys do to a list whose selection is a choice (the standard maps,
// the map and demo files): every gesture that picks a row runs OnClick once, when it ends.
#pragma once

#include "window/widgets/controls.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>

namespace corvane::ui {

// A single-selection view whose choice the user can move but not take away. The view moves
// its selection on a press, while a press is dragged across rows and on keys; the list waits
// for the gesture to end (the last button released, wherever that is, or the key handled) and
// then runs OnClick once if the gesture picked a row: a press on a row, or any move of the
// selection. A click on empty space or a Ctrl+click on the chosen row leaves the choice as it
// is, so once a row is chosen one stays chosen until the program clears it. Selections made
// from code, inside FromCode, raise nothing.
template <class View> class TPickList : public View
{
public:
    explicit TPickList(QWidget *parent) : View(parent)
    {
        this->setSelectionMode(QAbstractItemView::SingleSelection);
        watch(this->selectionModel());
        QObject::connect(this, &QAbstractItemView::doubleClicked, this, [this] { dblClick(); });
    }

    void setSelectionModel(QItemSelectionModel *model) override
    {
        View::setSelectionModel(model);
        watch(model);
    }

    Handler OnClick;
    // A double click on a row, or Enter while a row is chosen.
    Handler OnDblClick;

protected:
    // Marks the selection changes made in its scope as the program's own.
    class FromCode
    {
    public:
        explicit FromCode(TPickList &list) : rollback_(list.fromCode_, true) {}

    private:
        QScopedValueRollback<bool> rollback_;
    };

    // The user has just picked the chosen row; runs before OnClick or OnDblClick.
    virtual void picked() {}

    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override
    {
        // Only a command that selects a row may reach the selection: the view would clear it
        // for a release on empty space and deselect the chosen row for a Ctrl+click.
        const QItemSelectionModel::SelectionFlags command = View::selectionCommand(index, event);
        if (!index.isValid() || !command.testFlag(QItemSelectionModel::Select))
            return QItemSelectionModel::NoUpdate;
        return command;
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if ((event->buttons() & ~event->button()) == Qt::NoButton) {
            finishGesture(); // one whose release never came
            pressed_ = true;
            pressedOnRow_ = this->indexAt(event->position().toPoint()).isValid();
        }
        View::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        View::mouseReleaseEvent(event);
        if (event->buttons() == Qt::NoButton)
            finishGesture();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        {
            const QScopedValueRollback inKey(inKey_, true);
            View::keyPressEvent(event);
        }
        if (pressed_)
            return; // the mouse gesture under way finishes it
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && chosen()) {
            moved_ = false;
            dblClick();
        } else {
            finishGesture();
        }
    }

private:
    bool chosen() const { return this->selectionModel() && this->selectionModel()->hasSelection(); }

    void watch(QItemSelectionModel *model)
    {
        if (!model)
            return;
        QObject::connect(model, &QItemSelectionModel::selectionChanged, this, [this, model] {
            if (fromCode_ || model != this->selectionModel())
                return;
            moved_ = true;
            // A move outside any gesture (assistive tools) is a gesture of its own.
            if (!pressed_ && !inKey_)
                finishGesture();
        });
    }

    void finishGesture()
    {
        const bool pick = (moved_ || pressedOnRow_) && chosen();
        pressed_ = pressedOnRow_ = moved_ = false;
        if (pick) {
            picked();
            run_guarded(OnClick);
        }
    }

    void dblClick()
    {
        picked();
        run_guarded(OnDblClick);
    }

    bool fromCode_ = false;
    bool pressed_ = false;      // a mouse button is down on the list
    bool pressedOnRow_ = false; // and it went down on a row
    bool moved_ = false;        // the user moved the selection since the last pick
    bool inKey_ = false;
};

} // namespace corvane::ui
