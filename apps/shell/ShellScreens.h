#pragma once
#include "shell/ShellScreenAdapter.h"

#include <memory>

// The adapters of the screens the browser shell draws, each made by its file; the table
// of ShellScreenAdapters registers them by controller type.
namespace morvane::shellscreens {

// ShellScanScreens.cpp: the scan tab's screens.
std::unique_ptr<ShellScreenAdapter> camera();        // AVCamViewController: "camera"
std::unique_ptr<ShellScreenAdapter> manualEntry();   // InputViewController: "input"
std::unique_ptr<ShellScreenAdapter> pictureDecode(); // DecodeImageViewController: "decode"
std::unique_ptr<ShellScreenAdapter> help();          // HelpViewController: "help"
// ShellPageScreens.cpp: the screens of a page in the frame.
std::unique_ptr<ShellScreenAdapter> resultPage(); // ScanResultViewController: "result"
std::unique_ptr<ShellScreenAdapter> webPage();    // CommonWebViewController: "web"
// ShellListScreen.cpp: history and favourites, opened from "My".
std::unique_ptr<ShellScreenAdapter> records(); // CategaryViewController: "list"
// ShellQrScreen.cpp: a code made by a form or a page.
std::unique_ptr<ShellScreenAdapter> code(); // QRViewController: "qr"
// ShellPersonalScreens.cpp: the card, the messages and the feedback.
std::unique_ptr<ShellScreenAdapter> card();         // MyCardViewController: "card"
std::unique_ptr<ShellScreenAdapter> cardEditor();   // MakeCardViewController: "cardEditor"
std::unique_ptr<ShellScreenAdapter> messages();     // MyMessageViewController: "messages"
std::unique_ptr<ShellScreenAdapter> feedback();     // FeedbackViewController: "feedback"
std::unique_ptr<ShellScreenAdapter> feedbackEdit(); // FeedbackEditViewController: "feedbackEdit"
// ShellShareShopScreens.cpp: sharing and the shop.
std::unique_ptr<ShellScreenAdapter> send();   // SendViewController: "send"
std::unique_ptr<ShellScreenAdapter> auth();   // QQWeiBoAuthPage: "auth"
std::unique_ptr<ShellScreenAdapter> orders(); // ShopViewController: "shop"
// ShellAudioPanel.cpp: a page's recording panel.
std::unique_ptr<ShellScreenAdapter> audioPanel(); // AudioView: "audio"
// ShellContactScreen.cpp: a new contact waiting to be stored.
std::unique_ptr<ShellScreenAdapter> contact(); // NewPersonViewController: "contact"

} // namespace morvane::shellscreens
