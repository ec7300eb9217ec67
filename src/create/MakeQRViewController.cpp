/*
 * Implements the kind list. A fixed table of seven kinds gives each row a title, a key and a type
 * number, and makeForm builds the matching form. didSelectRow hands that form the shared editing
 * dictionary, starting it afresh when its type differs from the chosen kind. In editing mode
 * viewDidLoad subscribes to the success notification, which sets success and leaves. backAction
 * then dismisses or pops according to how the list was shown.
 */
#include "create/MakeQRViewController.h"

#include "create/DoviView.h"
#include "create/GenerateQRBookmarkURL.h"
#include "create/GenerateQRCard.h"
#include "create/GenerateQRMail.h"
#include "create/GenerateQRSchedule.h"
#include "create/GenerateQRShortMessage.h"
#include "create/GenerateQRTelephone.h"
#include "create/GenerateQRText.h"
#include "platform/Environment.h"

#include <cstdlib>

namespace morvane {

const std::array<MakeQRViewController::Kind, 7>& MakeQRViewController::kinds() {
    // Row order must match makeForm's cases, since row i here is the form built for case i. The
    // first number of each entry is the type written into the dictionary; the second is not read
    // here.
    static const std::array<Kind, 7> list{{{"文本", "text", 3, 44},
                                           {"网址", "http", 2, 40},
                                           {"名片", "namecard", 4, 41},
                                           {"邮箱", "email", 6, 46},
                                           {"电话", "tel", 5, 42},
                                           {"短信", "sms", 7, 43},
                                           {"日程活动", "schedule", 8, 47}}};
    return list;
}

std::shared_ptr<GenerateQRForm> MakeQRViewController::makeForm(int row) {
    switch (row) {
    case 0:
        return std::make_shared<GenerateQRText>();
    case 1:
        return std::make_shared<GenerateQRBookmarkURL>();
    case 2:
        return std::make_shared<GenerateQRCard>();
    case 3:
        return std::make_shared<GenerateQRMail>();
    case 4:
        return std::make_shared<GenerateQRTelephone>();
    case 5:
        return std::make_shared<GenerateQRShortMessage>();
    case 6:
        return std::make_shared<GenerateQRSchedule>();
    default:
        return nullptr;
    }
}

// A linear search by key, e.g. "sms" gives 5; an unknown key gives -1.
int MakeQRViewController::rowForKey(const std::string& key) {
    for (size_t i = 0; i < kinds().size(); ++i)
        if (key == kinds()[i].key)
            return int(i);
    return -1;
}

MakeQRViewController::~MakeQRViewController() {
    // Skipped when no environment is current at destruction.
    if (successObserver_ && Environment::hasCurrent())
        env().notifications().removeObserver(*successObserver_);
}

void MakeQRViewController::viewDidLoad() {
    success = false;
    // Subscribed at most once even if viewDidLoad runs again; the callback captures this, and the
    // destructor removes it.
    if (isEditing() && !successObserver_)
        successObserver_ =
            env().notifications().addObserver(DoviView::kSuccessNotification, [this](const nlohmann::json&) {
                success = true;
                backAction();
            });
    // Rebuilt on each load, with the "_dv" icon names in editing mode.
    cellDataArray.clear();
    for (const auto& kind : kinds())
        cellDataArray.push_back({kind.title, std::string("right_") + kind.key + (isEditing() ? "_dv.png" : ".png")});
}

void MakeQRViewController::backAction() {
    Ui& ui = env().ui();
    // A presented list is dismissed and, after success, also tells the result page to close. A
    // pushed list returns to the root after success, or goes back one level otherwise.
    if (!isNavigation) {
        ui.dismiss();
        if (success)
            env().notifications().postNow("结果页面也退出");
    } else if (success) {
        ui.popToRoot();
    } else {
        ui.pop();
    }
}

std::shared_ptr<GenerateQRForm> MakeQRViewController::didSelectRow(int row) {
    auto form = makeForm(row);
    if (!form)
        return nullptr;
    if (dvobj) {
        // row lies in 0 to 6 here because makeForm returned a form, so the table index is in
        // range.
        const int type = kinds()[size_t(row)].typeNumber;
        auto it = dvobj->is_object() ? dvobj->find("type") : dvobj->end();
        int current = -1;
        // The type may be an integer or a numeric string: 8 and "8" both give 8, and a non-numeric
        // string gives 0 through atoi.
        if (it != dvobj->end()) {
            if (it->is_number_integer())
                current = it->get<int>();
            else if (it->is_string())
                current = std::atoi(it->get<std::string>().c_str());
        }
        // A different kind, or a dictionary that is not an object, starts a new dictionary holding
        // only the new type and drops the old fields. The same kind keeps them for the form to
        // fill from, and the identifier is written in both cases.
        if (current != type || !dvobj->is_object()) {
            *dvobj = nlohmann::json::object();
            (*dvobj)["type"] = type;
        }
        (*dvobj)["uuid"] = uuid;
        // The form shares the pointer, so its edits land in this list's dvobj.
        form->dvObj = dvobj;
        form->doviSaver = doviSaver;
    }
    env().ui().push(form);
    // The form loads only after it has been pushed.
    form->viewDidLoad();
    return form;
}

} // namespace morvane
