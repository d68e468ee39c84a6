// channels import, channels list, channels link, channels unlink, channels source.
#include <iostream>
#include <utility>

#include "scheduler/store/ChannelStore.h"
#include "scheduler/runner/SourceRefresh.h"
#include "scheduler/store/SourceStore.h"
#include "scheduler/commands/CommandLine.h"
#include "scheduler/commands/Commands.h"
#include "scheduler/texts/ImportText.h"
#include "scheduler/usecases/ChannelLinks.h"
#include "scheduler/usecases/Imports.h"
#include "scheduler/texts/TerminalText.h"

namespace schedule {

namespace {

// The first line of an address: option lines would make the list unreadable.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

}  // namespace

// The location is wrapped in an ImportInput with an empty second field. ImportChannelList does the
// import, and ImportText turns its result into text under input.Name().
void ImportChannelsCommand(SQLite::Database& database, const std::string& location, const Catalogue& texts,
                           std::ostream& out, const FetchLimits& limits) {
    const ImportInput input{location, {}};
    out << ImportText(ImportChannelList(database, input, limits), input.Name(), texts);
}

void ListChannelsCommand(SQLite::Database& database, const Catalogue& texts, std::ostream& out) {
    // Each stored channel gets a line with its number when present, name, group and guide id, then
    // an indented line with its address.
    for (const StoredChannel& channel : ListChannels(database)) {
        if (!channel.Number.empty()) out << EscapedControls(channel.Number) << "  ";
        out << EscapedControls(channel.Entry.Name);
        if (!channel.Entry.Group.empty()) out << "  [" << channel.Entry.Group << "]";
        if (!channel.GuideId.empty()) out << "  guide: " << channel.GuideId;
        // Only the text before the first CR or LF is printed: "addr\r\nopt" shows as "addr".
        out << "\n    " << FirstLine(channel.Entry.Address);
        // A note marks addresses that go on past their first line, since the option lines
        // themselves are not shown.
        if (channel.Entry.Address.find('\n') != std::string::npos) out << "  (with option lines)";
        out << '\n';
    }
    // `first` makes the heading appear once, just before the first unlinked guide channel.
    // std::exchange returns true only on its first call here, and with no unlinked channel no
    // heading is printed at all.
    bool first = true;
    for (const GuideChannelLink& guide : ListGuideChannels(database)) {
        if (guide.Linked) continue;
        if (std::exchange(first, false)) out << texts.Render({"command.unlinked-guide-channels"}) << '\n';
        out << "    " << EscapedControls(guide.XmltvId) << "  " << EscapedControls(guide.DisplayName) << '\n';
    }
}

void LinkChannelCommand(SQLite::Database& database, const std::string& channel, const std::string& guideChannel,
                        const Catalogue& texts, std::ostream& out) {
    // The output uses the names as stored, so a channel typed in another case is shown as the list
    // has it.
    const ChannelLink link = LinkChannel(database, channel, guideChannel);
    out << texts.Render({"command.channel-linked",
                         {{"channel", EscapedControls(link.Channel.Entry.Name)},
                          {"guide-channel", EscapedControls(link.GuideChannel.XmltvId)}}})
        << '\n';
}

void UnlinkChannelCommand(SQLite::Database& database, const std::string& channel, const Catalogue& texts,
                          std::ostream& out) {
    // A count of zero means the channel had no link; the name is still reported, with a different
    // message.
    const auto [unlinked, count] = UnlinkChannel(database, channel);
    out << texts.Render({count == 0 ? "command.channel-was-not-linked" : "command.channel-unlinked",
                         {{"channel", EscapedControls(unlinked.Entry.Name)}}})
        << '\n';
}

void AddChannelsCommands(CLI::App& app, CommandContext& context) {
    // Zero or one subcommand is accepted; "channels" alone runs nothing.
    auto* channels = app.add_subcommand("channels", "the channel list")->require_subcommand(0, 1);
    auto file = std::make_shared<std::string>();
    channels->add_subcommand("import", "adds or updates the channels of an M3U list")
        ->callback([&context, file] {
            SQLite::Database database = OpenCommandDatabase(context);
            // The fetch limits are read from the same database before the import starts.
            ImportChannelsCommand(database, *file, context.Texts(), std::cout, StoredFetchLimits(database));
        })
        ->add_option("FILE", *file, "M3U list or Kellomar's Tuner.m3u: a file, - or an http(s) address")
        ->required();
    channels->add_subcommand("list", "shows the channels")->callback([&context] {
        SQLite::Database database = OpenCommandDatabase(context);
        ListChannelsCommand(database, context.Texts(), std::cout);
    });
    // At most one subcommand of "channels" runs on a line, so link and unlink can share this pair.
    // Unlink uses only `first`.
    auto names = std::make_shared<std::pair<std::string, std::string>>();
    auto* link = channels->add_subcommand("link", "takes a channel's programmes from a guide channel, kept across imports");
    link->add_option("CHANNEL", names->first, "channel name, in any case (or tvg-id)")->required();
    link->add_option("GUIDE-CHANNEL", names->second, "the guide channel's XMLTV id or one of its names")->required();
    link->callback([&context, names] {
        SQLite::Database database = OpenCommandDatabase(context);
        LinkChannelCommand(database, names->first, names->second, context.Texts(), std::cout);
    });
    auto* unlink = channels->add_subcommand("unlink", "takes a channel off the guide, kept across imports");
    unlink->add_option("CHANNEL", names->first, "channel name, in any case (or tvg-id)")->required();
    unlink->callback([&context, names] {
        SQLite::Database database = OpenCommandDatabase(context);
        UnlinkChannelCommand(database, names->first, context.Texts(), std::cout);
    });
    // Adds "channels source" for the lists imported again each day.
    AddSourceCommands(*channels, source_kind::Channels, "channel lists", context);
}

}  // namespace schedule
