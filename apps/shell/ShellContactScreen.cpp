// A new contact waiting to be stored (a page's or a card's "add to contacts"), drawn in
// the browser under the dialog that stores or drops it.
#include "platform/linux/LinuxAddressBook.h"
#include "shell/ShellScreens.h"

namespace morvane::shellscreens {

namespace {

class Contact : public ShellScreenAdapter {
public:
    std::string kind() const override { return "contact"; }

    nlohmann::json describe(const std::shared_ptr<Screen>& screen, const ShellScreenContext&) const override {
        const AddressBook::Person& person = as<NewPersonViewController>(screen)->displayedPerson;
        return {{"title", "新建联系人"}, {"person", person.lastName}, {"card", LinuxAddressBook::vCard(person)}};
    }
};

} // namespace

std::unique_ptr<ShellScreenAdapter> contact() {
    return std::make_unique<Contact>();
}

} // namespace morvane::shellscreens
