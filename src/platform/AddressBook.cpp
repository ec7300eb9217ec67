/*
 * shared() asks the current FacilitySlot for the address book and supplies a factory for a
 * LinuxAddressBook kept under the home directory's "contacts"; setShared installs another.
 */
#include "platform/AddressBook.h"

#include "platform/Facility.h"
#include "platform/linux/LinuxAddressBook.h"

namespace morvane {

AddressBook& AddressBook::shared() {
    return FacilitySlot<AddressBook>::current().get(
        [] { return std::make_shared<LinuxAddressBook>(env().paths().home / "contacts"); });
}

void AddressBook::setShared(std::shared_ptr<AddressBook> book) {
    FacilitySlot<AddressBook>::current().set(std::move(book));
}

} // namespace morvane
