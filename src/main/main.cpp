// Program entry: the first start runs the event loop and keeps the single-instance
// port; a later start hands its folder over and ends.
#include "main/entry.h"
#include "main/first_instance.h"

int main(int argc, char** argv) {
  return tolvan::run_program(argc, argv, tolvan::kInstancePort,
                             [](tolvan::UniqueFd listener, std::optional<std::string> folder) {
                               return tolvan::run_first_instance(
                                   std::move(listener), std::move(folder),
                                   tolvan::make_placeholder_application);
                             });
}
