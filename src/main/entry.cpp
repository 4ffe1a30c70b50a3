#include "main/entry.h"

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/fd.h"

namespace tolvan {

int run_program(int argc, char** argv, std::uint16_t port, const RunFirstInstance& first) {
  // A peer that goes away mid-write must not kill us; every write checks errors.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  std::error_code ec;
  std::filesystem::path base = std::filesystem::current_path(ec);
  if (ec) base.clear();
  std::optional<std::string> start_folder = start_folder_from_args(args, base);

  if (std::expected<UniqueFd, std::string> listener = bind_instance_port(port))
    return first(std::move(*listener), std::move(start_folder));
  const HandOffResult result = hand_off_folder(start_folder, port);
  switch (result) {
    case HandOffResult::Sent:
      return 0;
    case HandOffResult::Unanswered:
      // Ours, by all signs, but it did not take the folder: nothing opens, and the
      // status says so to whoever started us.
      write_refusal_line(STDERR_FILENO);
      return 1;
    case HandOffResult::NoListener:
      // The holder may have ended between the bind and the connection.
      if (std::expected<UniqueFd, std::string> listener = bind_instance_port(port))
        return first(std::move(*listener), std::move(start_folder));
      break;
    case HandOffResult::OtherUser:
    case HandOffResult::NoGreeting:
      break;
  }
  // Someone else's program holds the port: the user still gets a window.
  write_all(STDERR_FILENO, port_held_line(port, result));
  return first(UniqueFd{}, std::move(start_folder));
}

}  // namespace tolvan
