/*
 * Runs the plugin server against a real folder on disk, filled for each case with copies of
 * prebuilt test libraries, plain files or links. A case lays out the folder, calls load(), and
 * compares the error lines the server wrote to standard error with the names and objects it then
 * lists. Permissions are set explicitly throughout, because the server's decision to load depends
 * on them. The server belongs to the fixture, so several loads within a case act on the same
 * instance.
 */
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QSignalSpy>

#include "gui/framework/svxpluginserver.h"
#include "gui/framework/svxsliceplugininterface.h"
#include "gui/framework/svxstackplugininterface.h"
#include "stack/stackslice.h"
#include "tests/common/tempdir.h"
#include "tests/gui/qtprinters.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxpluginserver_test {

namespace fs = std::filesystem;

namespace {

// Mode 755: everyone may list and enter the folder, but only the owner may write to it. Cases that
// expect a refusal add a write bit to this.
const fs::perms privateFolder = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec;
// Mode 644, the counterpart for files: readable by everyone, writable by the owner alone.
const fs::perms privateFile = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read;

// Each case lays out the "plugins" folder beside the test executable from the test
// libraries, and removes it afterwards.
class SVXPluginServerTest : public testing::Test
{
protected:
    // Clears what an interrupted earlier run may have left, but creates nothing: a case that needs
    // the folder calls makeFolder() before install() or writeFile().
    void SetUp() override
    {
        folder = fs::path(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString()) / "plugins";
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    void makeFolder()
    {
        fs::create_directory(folder);
        // The mode of a new folder depends on the umask: with 002 it would be 775, group-writable,
        // and the server would refuse the whole folder.
        fs::permissions(folder, privateFolder);
    }
    // A test library copied into the folder under a name of the case's choice.
    fs::path install(const std::string& library, const std::string& name)
    {
        const fs::path target = folder / name;
        fs::copy_file(fs::path(SERIVO_TEST_PLUGIN_LIBRARIES) / (library + ".so"), target,
                      fs::copy_options::overwrite_existing);
        // A copy takes over the mode of its source, which depends on how the library was built, so
        // it is set to a known one here.
        fs::permissions(target, privateFile);
        return target;
    }
    void writeFile(const std::string& name, const std::string& text)
    {
        // The path goes through decodeName because QFile expects a QString, the reverse of the
        // encodeName in SetUp.
        QFile file(QFile::decodeName((folder / name).c_str()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), static_cast<qint64>(text.size()));
        file.close();
        fs::permissions(folder / name, privateFile);
    }

    // The plugin server's lines on the standard error stream, from one load.
    std::set<std::string> load(int* emitted = nullptr)
    {
        // Created anew for each load, so the count covers this load alone and not earlier ones in
        // the same case.
        QSignalSpy spy(&server, &SVXPluginServer::pluginsChanged);
        testing::internal::CaptureStderr();
        server.loadPlugins();
        const std::string out = testing::internal::GetCapturedStderr();
        if (emitted) *emitted = static_cast<int>(spy.count());
        // A set, because the directory's order decides the order of the messages. Identical lines
        // collapse into one, so this shows which errors came, not how often.
        std::set<std::string> lines;
        std::size_t start = 0;
        while (start < out.size()) {
            std::size_t end = out.find('\n', start);
            // A last line without a newline ends at the end of the text; start then becomes
            // out.size() + 1, which ends the loop.
            if (end == std::string::npos) end = out.size();
            const std::string line = out.substr(start, end - start);
            // Other output captured during the load, such as messages from Qt, is left out so that
            // it cannot fail a comparison.
            if (line.rfind("Plugin server:", 0) == 0) lines.insert(line);
            start = end + 1;
        }
        return lines;
    }

    // The expected message holds the bare file name without its folder; for a refused folder that
    // name is "plugins".
    static std::string error(const std::string& name) { return "Plugin server: load error on file " + name; }

    fs::path folder;
    SVXPluginServer server;
};

} // namespace

// The signal comes once per load even when there is nothing to list, both with the folder absent
// and with it empty.
TEST_F(SVXPluginServerTest, NoFolderNoPluginsOneSignal)
{
    int emitted = 0;
    EXPECT_TRUE(load(&emitted).empty());
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(server.numPlugins(), 0);
    makeFolder();
    EXPECT_TRUE(load(&emitted).empty());
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(server.numPlugins(), 0);
}

TEST_F(SVXPluginServerTest, EachPluginIsListedOncePerInterface)
{
    makeFolder();
    install("generalstack", "generalstack.so");
    install("slice", "slice.so");
    EXPECT_TRUE(load().empty());
    ASSERT_EQ(server.numPlugins(), 3);
    const QStringList names = server.getPluginNames();
    const QList<QObject*> plugins = server.getPlugins();
    ASSERT_EQ(plugins.size(), 3);

    // The directory's order decides which library comes first; each library's
    // entries are consecutive, general before stack.
    const int first = names.front() == "Slice" ? 1 : 0;
    // With Slice first, it has position 0 and the pair 1 and 2; otherwise the pair has 0 and 1 and
    // Slice has 2.
    const int slicePosition = first == 1 ? 0 : 2;
    EXPECT_EQ(names[first], "General and stack");
    EXPECT_EQ(names[first + 1], "General and stack");
    EXPECT_EQ(names[slicePosition], "Slice");
    // One object stands behind both entries of the pair, so the three entries amount to two
    // objects.
    EXPECT_EQ(plugins[first], plugins[first + 1]);
    EXPECT_NE(plugins[first], plugins[slicePosition]);

    QObject* both = plugins[first];
    // qobject_cast to an interface gives null unless the plugin's class declares it, so these
    // checks tell which interfaces each object offers.
    EXPECT_NE(qobject_cast<SVXPluginInterface*>(both), nullptr);
    EXPECT_EQ(qobject_cast<SVXSlicePluginInterface*>(both), nullptr);
    auto* stackPlugin = qobject_cast<SVXStackPluginInterface*>(both);
    ASSERT_NE(stackPlugin, nullptr);
    QObject* sliceObject = plugins[slicePosition];
    EXPECT_EQ(qobject_cast<SVXPluginInterface*>(sliceObject), nullptr);
    auto* slicePlugin = qobject_cast<SVXSlicePluginInterface*>(sliceObject);
    ASSERT_NE(slicePlugin, nullptr);

    // Run as the main window does: setters first, then run().
    alignas(16) unsigned char stackToken[16];
    // Only the addresses of the tokens matter: no SVXStack or SVXRootMediator is built in them.
    // The plugin reports the stack's address back through its "stack" property.
    alignas(16) unsigned char mediatorToken[16];
    stackPlugin->setStack(*reinterpret_cast<SVXStack*>(stackToken));
    stackPlugin->setMediator(*reinterpret_cast<SVXRootMediator*>(mediatorToken));
    stackPlugin->run();
    EXPECT_EQ(both->property("calls").toStringList(), (QStringList{"setStack", "setMediator", "run"}));
    EXPECT_EQ(both->property("stack").value<quintptr>(), reinterpret_cast<quintptr>(stackToken));
    StackSlice slice;
    slicePlugin->setSlice(slice);
    slicePlugin->run();
    EXPECT_EQ(sliceObject->property("calls").toStringList(), (QStringList{"setSlice", "run"}));
    EXPECT_EQ(sliceObject->property("slice").value<quintptr>(), reinterpret_cast<quintptr>(&slice));

    // Loading again rebuilds the same lists, with the same objects.
    EXPECT_TRUE(load().empty());
    EXPECT_EQ(server.getPluginNames(), names);
    EXPECT_EQ(server.getPlugins(), plugins);
}

TEST_F(SVXPluginServerTest, FileThatIsNoLibraryIsReportedAndSkipped)
{
    makeFolder();
    writeFile("x.so", "no library at all\n");
    // A good library beside the bad file shows that one failure does not stop the rest from
    // loading.
    install("slice", "slice.so");
    EXPECT_EQ(load(), (std::set<std::string>{error("x.so")}));
    EXPECT_EQ(server.getPluginNames(), (QStringList{"Slice"}));
}

TEST_F(SVXPluginServerTest, LibrariesOfNoPluginInterfaceAreNeverRun)
{
    makeFolder();
    install("foreign", "foreign.so");
    install("notaplugin", "notaplugin.so");
    EXPECT_EQ(load(), (std::set<std::string>{error("foreign.so"), error("notaplugin.so")}));
    EXPECT_EQ(server.numPlugins(), 0);
    // Refused on their metadata, before any of their code was loaded.
    EXPECT_TRUE(qgetenv("SERIVO_FOREIGN_PLUGIN_LOADED").isEmpty());
    // The libraries would run in this process and share its environment, so a variable set by
    // their code would be seen here; an unset one reads as empty.
    EXPECT_TRUE(qgetenv("SERIVO_FOREIGN_PLUGIN_BUILT").isEmpty());
    EXPECT_TRUE(qgetenv("SERIVO_NOT_A_PLUGIN_LOADED").isEmpty());
}

TEST_F(SVXPluginServerTest, NamesOutsideTheFiltersAreNotTried)
{
    makeFolder();
    // Real libraries under unfitting names: if they were tried they would load and be counted, so
    // zero plugins means they were passed over. The directory sub.so has a fitting name but is
    // skipped without a message.
    install("slice", "slice.so.txt");
    install("slice", "slice");
    writeFile("notes.txt", "text\n");
    fs::create_directory(folder / "sub.so");
    EXPECT_TRUE(load().empty());
    EXPECT_EQ(server.numPlugins(), 0);
}

TEST_F(SVXPluginServerTest, WritableByOthersIsRefused)
{
    makeFolder();
    const fs::path groupWritable = install("slice", "groupwritable.so");
    // Each file gets one extra bit, 664 here and 646 below, so each bit is shown to be enough for
    // a refusal.
    fs::permissions(groupWritable, fs::perms::group_write, fs::perm_options::add);
    const fs::path worldWritable = install("generalstack", "worldwritable.so");
    fs::permissions(worldWritable, fs::perms::others_write, fs::perm_options::add);
    EXPECT_EQ(load(), (std::set<std::string>{error("groupwritable.so"), error("worldwritable.so")}));
    EXPECT_EQ(server.numPlugins(), 0);
}

TEST_F(SVXPluginServerTest, FolderWritableByOthersIsRefusedWhole)
{
    makeFolder();
    install("slice", "slice.so");
    for (fs::perms extra : {fs::perms::group_write, fs::perms::others_write}) {
        // Replaces the mode instead of adding to it, giving 775 and then 757, so each round tests
        // a single bit. The error names the folder, not the library in it.
        fs::permissions(folder, privateFolder | extra);
        EXPECT_EQ(load(), (std::set<std::string>{error("plugins")}));
        EXPECT_EQ(server.numPlugins(), 0);
    }
    // The same library loads once the mode is back, so the folder's mode alone caused the
    // refusals, and a refused load does not block a later one.
    fs::permissions(folder, privateFolder);
    EXPECT_TRUE(load().empty());
    EXPECT_EQ(server.numPlugins(), 1);
}

TEST_F(SVXPluginServerTest, LinksLeadingOutsideTheFolderAreRefused)
{
    makeFolder();
    fs::create_symlink(fs::path(SERIVO_TEST_PLUGIN_LIBRARIES) / "slice.so", folder / "outside.so");
    EXPECT_EQ(load(), (std::set<std::string>{error("outside.so")}));
    EXPECT_EQ(server.numPlugins(), 0);

    // A folder that is itself a link out of the executable's folder is refused too.
    TempDir elsewhere;
    // Folder and file get acceptable modes, which leaves the link as the only reason for the
    // refusal.
    fs::permissions(elsewhere.path(), privateFolder);
    fs::copy_file(fs::path(SERIVO_TEST_PLUGIN_LIBRARIES) / "slice.so", elsewhere.path() / "slice.so");
    fs::permissions(elsewhere.path() / "slice.so", privateFile);
    fs::remove_all(folder);
    fs::create_directory_symlink(elsewhere.path(), folder);
    EXPECT_EQ(load(), (std::set<std::string>{error("plugins")}));
    EXPECT_EQ(server.numPlugins(), 0);
    // Deletes the link itself, not the folder it leads to.
    fs::remove(folder);
}

TEST_F(SVXPluginServerTest, LinkInsideTheFolderLoadsItsTarget)
{
    makeFolder();
    install("slice", "slice.so.1");
    // A relative target is resolved from the link's own folder, so it stays inside. The folder now
    // holds a file and a link to it, yet the plugin must be listed once.
    fs::create_symlink("slice.so.1", folder / "slice.so");
    EXPECT_TRUE(load().empty());
    EXPECT_EQ(server.getPluginNames(), (QStringList{"Slice"}));
}

}  // namespace svxpluginserver_test
