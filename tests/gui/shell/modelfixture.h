#ifndef TESTS_GUI_SHELL_MODELFIXTURE_H
#define TESTS_GUI_SHELL_MODELFIXTURE_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMessageBox>

#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackserver.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/stackslice.h"
#include "tests/stack/stackfixture.h"

namespace modeltest {

using stackfixture::Points;

// A graphical stack of slices of one image size, pixels of unit size, slice i at depth i.
inline std::unique_ptr<SVXStack> makeStack(const std::string& name, int slices, int width = 64, int height = 48)
{
    auto stack = std::make_unique<SVXStack>();
    stack->setName(name);
    for (int i = 0; i < slices; ++i) {
        stackfixture::SliceSpec spec;
        spec.width = width;
        spec.height = height;
        spec.z = static_cast<float>(i);
        stackfixture::addSlice(*stack, spec, "s" + std::to_string(i));
    }
    return stack;
}

// The same stack handed to the list of open stacks, which owns it.
inline SVXStack& openStack(const std::string& name, int slices, int width = 64, int height = 48)
{
    SVXStack& stack = *makeStack(name, slices, width, height).release();
    SVXStackServer::stackServer.addStack(stack);
    return stack;
}

inline Model* addModel(Stack& stack, const std::string& name, MPrimitive geometry)
{
    return stackfixture::addModel(stack, name, geometry);
}

inline ModelItem* addItem(Stack& stack, Model* model, int slice, const Points& points)
{
    return stackfixture::addItem(model, stack.getSlice(slice), points);
}

// A cell of square contours (0, 0)-(100, 100) on slices 0 to 2, and spots on
// slice 1 at the given x, halfway up: each is x from the nearest wall when x <= 50.
inline void addCell(Stack& stack, const Points& spots)
{
    Model* cell = addModel(stack, "cell", Polygon);
    for (int i = 0; i < 3; ++i) addItem(stack, cell, i, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    Model* centres = addModel(stack, "spotBarycenters", Polypoint);
    addItem(stack, centres, 1, spots);
}

inline Points itemPoints(const ModelItem& item)
{
    Points out;
    for (int i = 0; i < item.getSize(); ++i) out.emplace_back(item.getVertices().vertex(i)[0], item.getVertices().vertex(i)[1]);
    return out;
}

// The rows of a list widget, top to bottom.
inline QStringList rows(const QListWidget& list)
{
    QStringList out;
    for (int r = 0; r < list.count(); ++r) out << list.item(r)->text();
    return out;
}

// Selects exactly the named rows, as a user would one after another.
inline void selectRows(QListWidget& list, const QStringList& names)
{
    list.clearSelection();
    for (const QString& name : names) {
        const QList<QListWidgetItem*> found = list.findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        found.front()->setSelected(true);
    }
}

// Answers every modal widget shown while it lives: a message box is recorded (title
// and text) and answered with the button of the given text (its escape button when
// there is none); other modal widgets go to the handler, or are rejected.
class ModalWatcher
{
public:
    explicit ModalWatcher(QString button = QStringLiteral("OK")) : button(std::move(button))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }

    QString button;
    std::function<void(QWidget&)> handler;
    QStringList titles;
    QStringList texts;
    QStringList buttons;

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            titles << box->windowTitle();
            texts << box->text();
            QStringList labels;
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* b : box->buttons()) {
                labels << b->text().remove(QLatin1Char('&'));
                if (b->text().remove(QLatin1Char('&')) == button) chosen = b;
            }
            buttons = labels;
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            if (!chosen) chosen = box->escapeButton();
            if (chosen)
                chosen->click();
            else
                box->reject();
            return;
        }
        if (handler)
            handler(*modal);
        else if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    }

    QTimer timer_;
};

} // namespace modeltest

#endif
