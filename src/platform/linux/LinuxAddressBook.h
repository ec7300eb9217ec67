#pragma once
#include "platform/AddressBook.h"
#include "platform/Ui.h"

#include <filesystem>

namespace morvane {

// A folder of vCard 3.0 files, one per contact ("contact-0001.vcf"...), which desktop
// address books import. The new-contact screen is a screen presented through the Ui
// with the card's lines, and a dialog that saves ("存储") or cancels ("取消") it.
class LinuxAddressBook : public AddressBook {
public:
    explicit LinuxAddressBook(std::filesystem::path folder);

    void newPerson(const Person& person, std::function<void(std::optional<Person>)> done) override;
    std::string addRecord(const Person& person) override;

    // The record as a vCard 3.0 text (CRLF line ends, values escaped, long lines folded).
    static std::string vCard(const Person& person);
    // The file the last successful addRecord wrote.
    const std::filesystem::path& lastFile() const { return lastFile_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path lastFile_;
};

// The new-contact screen as front ends draw it: the record and its card text.
class NewPersonViewController : public Screen {
public:
    explicit NewPersonViewController(AddressBook::Person person) : displayedPerson(std::move(person)) {}
    std::string screenName() const override { return "ABNewPersonViewController"; }
    AddressBook::Person displayedPerson;
};

} // namespace morvane
