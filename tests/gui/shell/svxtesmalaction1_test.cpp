/*
 * Runs the action over several open stacks and checks the numbered distance lines it writes into a
 * text widget. Stacks are opened in a fixed order and lines are expected in that order, stacks
 * without usable spots adding none. The running number outlives a run, so expectations are
 * relative to its value at the start. The stacks live in the shared stack server, which has to be
 * emptied after the test.
 */
#include <string>

#include <gtest/gtest.h>

#include <QtWidgets/QTextEdit>

#include "gui/framework/svxstackserver.h"
#include "gui/shell/svxtesmalaction1.h"
#include "tests/gui/shell/modelfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxtesmalaction1_test {

using namespace modeltest;

namespace {

class TesmalAction1 : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Removing a stack shifts the others down, so the first one is taken until none is left.
        while (SVXStackServer::stackServer.getNumStacks() > 0)
            SVXStackServer::stackServer.removeStack(*SVXStackServer::stackServer.getStack(0));
    }
};

} // namespace

TEST_F(TesmalAction1, NumbersEverySpotOfEveryStackAndNeverStartsAgain)
{
    // Reading the next number does not use it up: the first line written below carries this same
    // number.
    const int first = SVXTesmalAction1::nextNumber();
    // Stacks that give nothing: no spots; no cell; a cell of points.
    SVXStack& noSpots = openStack("no spots", 3, 128, 128);
    addModel(noSpots, "cell", Polygon);
    SVXStack& one = openStack("one", 3, 128, 128);
    addCell(one, {{20, 50}, {30, 50}, {50, 50}});
    SVXStack& noCell = openStack("no cell", 3, 128, 128);
    addItem(noCell, addModel(noCell, "spotBarycenters", Polypoint), 1, {{5, 5}});
    SVXStack& pointCell = openStack("point cell", 3, 128, 128);
    addItem(pointCell, addModel(pointCell, "cell", Polypoint), 1, {{5, 5}});
    addItem(pointCell, addModel(pointCell, "spotBarycenters", Polypoint), 1, {{5, 5}});
    SVXStack& two = openStack("two", 3, 128, 128);
    addCell(two, {{10, 50}, {50, 25}});

    QTextEdit text;
    SVXTesmalAction1::run(SVXStackServer::stackServer, text);
    const auto line = [first](int k, const char* distance) {
        return QString::number(first + k) + QLatin1Char(' ') + QLatin1String(distance);
    };
    // The expected distances equal the smaller coordinate of each spot: (20, 50) gives 20 and (50,
    // 25) gives 25.
    EXPECT_EQ(text.toPlainText().split('\n'),
              QStringList({line(0, "20"), line(1, "30"), line(2, "50"), line(3, "10"), line(4, "25")}));
    EXPECT_EQ(SVXTesmalAction1::nextNumber(), first + 5);

    QTextEdit again;
    SVXTesmalAction1::run(SVXStackServer::stackServer, again);
    EXPECT_EQ(again.toPlainText().split('\n').front(), line(5, "20"));
    EXPECT_EQ(again.toPlainText().split('\n').back(), line(9, "25"));
}

}  // namespace svxtesmalaction1_test
