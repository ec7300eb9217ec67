#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// The address book: person records, the platform's new-contact screen and the book they
// are saved into.
class AddressBook {
public:
    // A value of a multi-value property with its label ("main", "mobile", "work fax",
    // "home", "home page").
    struct Labelled {
        std::string label;
        std::string value;
        bool operator==(const Labelled&) const = default;
    };
    struct Address {
        std::string label = "home";
        std::string street, city, state, zip, country;
        bool operator==(const Address&) const = default;
    };
    struct Person {
        std::string lastName;
        std::string nickname;
        std::string jobTitle;
        std::string organization;
        std::string note;
        std::vector<Labelled> phones;
        std::vector<Labelled> emails;
        std::vector<Labelled> urls;
        std::vector<Address> addresses;
        bool operator==(const Person&) const = default;
    };

    virtual ~AddressBook() = default;

    // Shows the new-contact screen filled with `person` over the current screen. `done`
    // receives the record the user saved, or nothing when the user cancelled; the screen
    // is dismissed either way. The record is not in the book yet.
    virtual void newPerson(const Person& person, std::function<void(std::optional<Person>)> done) = 0;
    // Adds the record to the book and saves the book: "" on success, else why it failed.
    virtual std::string addRecord(const Person& person) = 0;
};

} // namespace morvane
