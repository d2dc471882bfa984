#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include "gui/shell/svxnewstackdialog.h"
#include "gui/shell/svxstackimagelisteditor.h"
#include "gui/shell/svxstackio.h"
#include "imaging/imagesourcefile.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stackslice.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/shell/shellfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxstacksave_test {

// Saving tells the real reason of a refusal, and the stacks the GUI makes can be saved.

namespace {

using namespace shelltest;

std::vector<std::string> sliceNames(const Stack& stack)
{
    std::vector<std::string> names;
    for (int i = 0; i < stack.getNumSlices(); ++i) names.push_back(stack.getSlice(i)->getName());
    return names;
}

// A contour of the stack's "cell" model on every slice: the writer then needs the
// slice names to be unique.
void outlineEverySlice(Stack& stack)
{
    auto* model = new Model;
    model->setName("cell");
    model->getProperties().setGeometry(Polygon);
    stack.addModel(model);
    for (int i = 0; i < stack.getNumSlices(); ++i) {
        auto* item = new ModelItem;
        item->setModel(model);
        item->setSlice(stack.getSlice(i));
        Vertices<int> vertices(2, 0, 3, 3);
        Vector<int> p(2);
        for (auto [x, y] : {std::pair{1, 1}, {6, 1}, {3, 4}}) {
            p[0] = x;
            p[1] = y;
            vertices.append(p);
        }
        item->setVertices(vertices);
        item->attach();
    }
}

class StackSave : public ShellTest
{
protected:
    // Saves to the file; the message box shown meanwhile, if any, is answered and its
    // text kept.
    bool save(SVXStack& stack, const QString& name, QString& text)
    {
        text.clear();
        auto armed = std::make_shared<bool>(true);
        answerWhile(armed, &text);
        const bool written = io.writeStack(stack, file(name));
        *armed = false;
        return written;
    }
    static void answerWhile(std::shared_ptr<bool> armed, QString* text)
    {
        QTimer::singleShot(10, [armed, text] {
            if (!*armed) return;
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                answerWhile(armed, text);
                return;
            }
            *text = box->text();
            box->buttons().front()->click();
        });
    }
    SVXStack* newStackOf(const QStringList& images)
    {
        windowtest::answerModal<SVXNewStackDialog>([images](SVXNewStackDialog& d) {
            // One image at a time: the same file again, or a file of another folder.
            for (const QString& image : images) {
                answerFiles({image});
                d.imageListEditor().addButton().click();
            }
            d.doneButton().click();
        });
        return io.newStack();
    }
    SVXStackIO io{nullptr};
};

TEST_F(StackSave, ARefusalByTheWriterShowsItsReason)
{
    writeImage(path("img1.tif"));
    auto* stack = new SVXStack;
    stack->setName("twins");
    for (int i = 0; i < 2; ++i) {
        auto* slice = new StackSlice;
        slice->setName("img1");
        ImageSourceFile source;
        source.setFilename(file("img1.tif"));
        slice->setImageSource(source);
        stack->addSlice(slice);
    }
    outlineEverySlice(*stack);
    SVXStackServer::stackServer.addStack(*stack);
    stack->setModified(true);
    QString text;
    EXPECT_FALSE(save(*stack, "twins.sdf", text));
    EXPECT_EQ(text, "Error: cannot save to " + path("twins.sdf") + "\n\nSlice names must be unique: img1 (slices 1 and 2)");
    EXPECT_FALSE(QFileInfo::exists(path("twins.sdf")));
    EXPECT_TRUE(stack->isModified());
}

TEST_F(StackSave, NewStacksNameTheirSlicesUniquely)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("a") && QDir(dir.path()).mkpath("b"));
    const struct {
        QStringList images;
        std::vector<std::string> names;
    } cases[] = {
        // One image added twice.
        {{path("img1.tif"), path("img1.tif")}, {"img1", "img1-2"}},
        // Two images of one name from two folders, and one that is already free.
        {{path("a/img1.tif"), path("b/img1.tif"), path("img1-2.tif")}, {"img1", "img1-2", "img1-2-2"}},
    };
    for (const char* name : {"img1.tif", "a/img1.tif", "b/img1.tif", "img1-2.tif"}) writeImage(path(name));
    for (const auto& c : cases) {
        SVXStack* stack = newStackOf(c.images);
        ASSERT_NE(stack, nullptr);
        std::vector<std::string> names = sliceNames(*stack);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names);
        outlineEverySlice(*stack);
        QString text;
        EXPECT_TRUE(save(*stack, QString::fromStdString(stack->getName()) + ".sdf", text)) << text.toStdString();
        EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    }
}

TEST_F(StackSave, InsertedSlicesTakeAFreeName)
{
    writeImage(path("img1.tif"));
    SVXStack* stack = newStackOf({path("img1.tif")});
    ASSERT_NE(stack, nullptr);
    answerFiles({path("img1.tif")});
    ASSERT_TRUE(io.insertSlice(*stack, 1));
    answerFiles({path("img1.tif")});
    ASSERT_TRUE(io.insertSlice(*stack, 0));
    EXPECT_EQ(sliceNames(*stack), (std::vector<std::string>{"img1-3", "img1", "img1-2"}));
    outlineEverySlice(*stack);
    QString text;
    EXPECT_TRUE(save(*stack, "inserted.sdf", text)) << text.toStdString();
    // The names read back as written.
    EXPECT_NE(readText(path("inserted.sdf")).find("img1-3"), std::string::npos);
}

} // namespace

}  // namespace svxstacksave_test
