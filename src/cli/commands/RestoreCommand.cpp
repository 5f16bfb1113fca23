#include "commands/RestoreCommand.h"

#include "commands/HistoryCommand.h"

std::unique_ptr<Profile> RestoreCommand::SourceProfile(const CliOptions &options,
                                                       JobDescription &job) const {
    try {
        return std::make_unique<Profile>(RestoreProfile(options, &job.Records));
    } catch (const HistoryLocationError &error) {
        throw FileFailure{kExitUsage, error.Message};
    } catch (const RestoreFailure &failure) {
        throw FileFailure{failure.Exit, failure.Message};
    }
}
