// channels import, channels list, channels source.
#include <iostream>

#include "scheduler/store/ChannelStore.h"
#include "scheduler/runner/SourceRefresh.h"
#include "scheduler/store/SourceStore.h"
#include "scheduler/commands/CommandLine.h"
#include "scheduler/commands/Commands.h"
#include "scheduler/texts/ImportText.h"
#include "scheduler/usecases/Imports.h"

namespace schedule {

namespace {

// The first line of an address: option lines would make the list unreadable.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

}  // namespace

void ImportChannelsCommand(SQLite::Database& database, const std::string& location, const Catalogue& texts,
                           std::ostream& out, const FetchLimits& limits) {
    const ImportInput input{location, {}};
    out << ImportText(ImportChannelList(database, input, limits), input.Name(), texts);
}

void ListChannelsCommand(SQLite::Database& database, std::ostream& out) {
    for (const StoredChannel& channel : ListChannels(database)) {
        out << channel.Entry.Name;
        if (!channel.Entry.Group.empty()) out << "  [" << channel.Entry.Group << "]";
        if (!channel.GuideId.empty()) out << "  guide: " << channel.GuideId;
        out << "\n    " << FirstLine(channel.Entry.Address);
        if (channel.Entry.Address.find('\n') != std::string::npos) out << "  (with option lines)";
        out << '\n';
    }
}

void AddChannelsCommands(CLI::App& app, CommandContext& context) {
    auto* channels = app.add_subcommand("channels", "the channel list")->require_subcommand(0, 1);
    auto file = std::make_shared<std::string>();
    channels->add_subcommand("import", "adds or updates the channels of an M3U list")
        ->callback([&context, file] {
            SQLite::Database database = OpenCommandDatabase(context);
            ImportChannelsCommand(database, *file, context.Texts(), std::cout, StoredFetchLimits(database));
        })
        ->add_option("FILE", *file, "M3U list or Kellomar's Tuner.m3u: a file, - or an http(s) address")
        ->required();
    channels->add_subcommand("list", "shows the channels")->callback([&context] {
        SQLite::Database database = OpenCommandDatabase(context);
        ListChannelsCommand(database, std::cout);
    });
    AddSourceCommands(*channels, source_kind::Channels, "channel lists", context);
}

}  // namespace schedule
