// The Windows Runtime interfaces of toast notifications and of the XML DOM
// of their content. MinGW does not declare them, so they are declared here
// for both builds. Every slot is declared, in vtable order, up to the last
// one the module calls: a missing slot compiles and then calls the wrong
// method. Each interface derives from IInspectable alone; what the metadata
// calls "requires" is reached by QueryInterface.
#pragma once

#include "platform/iid_of.h"
#include "platform/platform.h"
#include "platform/winrt_foundation.h"

namespace ABI::Windows::Data::Xml::Dom {

struct IXmlNode;
struct IXmlNodeList;
struct IXmlNamedNodeMap;
struct IXmlText;
struct IXmlElement;

inline constexpr IID IID_IXmlDocument = {
    0xF7F3A506, 0x1E87, 0x42D6, {0xBC, 0xFB, 0xB8, 0xC8, 0x09, 0xFA, 0x54, 0x94}};
inline constexpr IID IID_IXmlNodeList = {
    0x8C60AD77, 0x83A4, 0x4EC1, {0x9C, 0x54, 0x7B, 0xA4, 0x29, 0xE1, 0x3D, 0xA6}};
inline constexpr IID IID_IXmlNode = {
    0x1C741D59, 0x2122, 0x47D5, {0xA8, 0x56, 0x83, 0xF3, 0xD4, 0x21, 0x48, 0x75}};
inline constexpr IID IID_IXmlNamedNodeMap = {
    0xB3A69EB0, 0xAAB0, 0x4B82, {0xA6, 0xFA, 0xB1, 0x45, 0x3F, 0x7C, 0x02, 0x1B}};
inline constexpr IID IID_IXmlText = {
    0xF931A4CB, 0x308D, 0x4760, {0xA1, 0xD5, 0x43, 0xB6, 0x74, 0x50, 0xAC, 0x7E}};
inline constexpr IID IID_IXmlElement = {
    0x2DFB8A1F, 0x6B10, 0x4EF8, {0x9F, 0x83, 0xEF, 0xCC, 0xE8, 0xFA, 0xEC, 0x37}};
inline constexpr IID IID_IXmlNodeSerializer = {
    0x5CC5B382, 0xE6DD, 0x4991, {0xAB, 0xEF, 0x06, 0xD8, 0xD2, 0xE7, 0xBD, 0x0C}};

enum NodeType : int {
  NodeType_Invalid = 0,
  NodeType_ElementNode = 1,
  NodeType_AttributeNode = 2,
  NodeType_TextNode = 3,
};

// Windows.Data.Xml.Dom.IXmlDocument
struct IXmlDocument : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_Doctype(IInspectable** value) = 0;                     // 6
  virtual HRESULT STDMETHODCALLTYPE get_Implementation(IInspectable** value) = 0;              // 7
  virtual HRESULT STDMETHODCALLTYPE get_DocumentElement(IXmlElement** value) = 0;              // 8
  virtual HRESULT STDMETHODCALLTYPE CreateElement(HSTRING tagName, IXmlElement** element) = 0; // 9
  virtual HRESULT STDMETHODCALLTYPE CreateDocumentFragment(IInspectable** fragment) = 0;       // 10
  virtual HRESULT STDMETHODCALLTYPE CreateTextNode(HSTRING data, IXmlText** newTextNode) = 0;  // 11
  virtual HRESULT STDMETHODCALLTYPE CreateComment(HSTRING data, IInspectable** comment) = 0;   // 12
  virtual HRESULT STDMETHODCALLTYPE CreateProcessingInstruction(HSTRING target, HSTRING data,
                                                                IInspectable** instruction) = 0;        // 13
  virtual HRESULT STDMETHODCALLTYPE CreateAttribute(HSTRING name, IInspectable** attribute) = 0;        // 14
  virtual HRESULT STDMETHODCALLTYPE CreateEntityReference(HSTRING name, IInspectable** entity) = 0;     // 15
  virtual HRESULT STDMETHODCALLTYPE GetElementsByTagName(HSTRING tagName, IXmlNodeList** elements) = 0; // 16
  virtual HRESULT STDMETHODCALLTYPE CreateCDataSection(HSTRING data, IInspectable** section) = 0;       // 17
  virtual HRESULT STDMETHODCALLTYPE get_DocumentUri(HSTRING* value) = 0;                                // 18
  virtual HRESULT STDMETHODCALLTYPE CreateAttributeNS(IInspectable* namespaceUri, HSTRING name,
                                                      IInspectable** attribute) = 0; // 19
  virtual HRESULT STDMETHODCALLTYPE CreateElementNS(IInspectable* namespaceUri, HSTRING name,
                                                    IXmlElement** element) = 0;                       // 20
  virtual HRESULT STDMETHODCALLTYPE GetElementById(HSTRING elementId, IXmlElement** element) = 0;     // 21
  virtual HRESULT STDMETHODCALLTYPE ImportNode(IXmlNode* node, boolean deep, IXmlNode** newNode) = 0; // 22

protected:
  ~IXmlDocument() = default;
};

// Windows.Data.Xml.Dom.IXmlNodeList
struct IXmlNodeList : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_Length(UINT32* value) = 0;           // 6
  virtual HRESULT STDMETHODCALLTYPE Item(UINT32 index, IXmlNode** node) = 0; // 7

protected:
  ~IXmlNodeList() = default;
};

// Windows.Data.Xml.Dom.IXmlNode
struct IXmlNode : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_NodeValue(IInspectable** value) = 0;      // 6
  virtual HRESULT STDMETHODCALLTYPE put_NodeValue(IInspectable* value) = 0;       // 7
  virtual HRESULT STDMETHODCALLTYPE get_NodeType(NodeType* value) = 0;            // 8
  virtual HRESULT STDMETHODCALLTYPE get_NodeName(HSTRING* value) = 0;             // 9
  virtual HRESULT STDMETHODCALLTYPE get_ParentNode(IXmlNode** value) = 0;         // 10
  virtual HRESULT STDMETHODCALLTYPE get_ChildNodes(IXmlNodeList** value) = 0;     // 11
  virtual HRESULT STDMETHODCALLTYPE get_FirstChild(IXmlNode** value) = 0;         // 12
  virtual HRESULT STDMETHODCALLTYPE get_LastChild(IXmlNode** value) = 0;          // 13
  virtual HRESULT STDMETHODCALLTYPE get_PreviousSibling(IXmlNode** value) = 0;    // 14
  virtual HRESULT STDMETHODCALLTYPE get_NextSibling(IXmlNode** value) = 0;        // 15
  virtual HRESULT STDMETHODCALLTYPE get_Attributes(IXmlNamedNodeMap** value) = 0; // 16
  virtual HRESULT STDMETHODCALLTYPE HasChildNodes(boolean* value) = 0;            // 17
  virtual HRESULT STDMETHODCALLTYPE get_OwnerDocument(IXmlDocument** value) = 0;  // 18
  virtual HRESULT STDMETHODCALLTYPE InsertBefore(IXmlNode* newChild, IXmlNode* referenceChild,
                                                 IXmlNode** insertedChild) = 0; // 19
  virtual HRESULT STDMETHODCALLTYPE ReplaceChild(IXmlNode* newChild, IXmlNode* referenceChild,
                                                 IXmlNode** previousChild) = 0;                    // 20
  virtual HRESULT STDMETHODCALLTYPE RemoveChild(IXmlNode* childNode, IXmlNode** removedChild) = 0; // 21
  virtual HRESULT STDMETHODCALLTYPE AppendChild(IXmlNode* newChild, IXmlNode** appendedChild) = 0; // 22

protected:
  ~IXmlNode() = default;
};

// Windows.Data.Xml.Dom.IXmlNamedNodeMap
struct IXmlNamedNodeMap : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_Length(UINT32* value) = 0;                   // 6
  virtual HRESULT STDMETHODCALLTYPE Item(UINT32 index, IXmlNode** node) = 0;         // 7
  virtual HRESULT STDMETHODCALLTYPE GetNamedItem(HSTRING name, IXmlNode** node) = 0; // 8

protected:
  ~IXmlNamedNodeMap() = default;
};

// Windows.Data.Xml.Dom.IXmlText; nothing of it is called, only its identity.
struct IXmlText : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE SplitText(UINT32 offset, IXmlText** secondPart) = 0; // 6

protected:
  ~IXmlText() = default;
};

// Windows.Data.Xml.Dom.IXmlElement
struct IXmlElement : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_TagName(HSTRING* value) = 0;                // 6
  virtual HRESULT STDMETHODCALLTYPE GetAttribute(HSTRING name, HSTRING* value) = 0; // 7
  virtual HRESULT STDMETHODCALLTYPE SetAttribute(HSTRING name, HSTRING value) = 0;  // 8

protected:
  ~IXmlElement() = default;
};

} // namespace ABI::Windows::Data::Xml::Dom

namespace ABI::Windows::UI::Notifications {

using ABI::Windows::Data::Xml::Dom::IXmlDocument;

struct IToastNotification;
struct IToastNotifier;
struct IToastDismissedEventArgs;
struct IToastFailedEventArgs;
struct IToastNotificationHistory;
struct INotificationData;

inline constexpr IID IID_IToastNotificationManagerStatics = {
    0x50AC103F, 0xD235, 0x4598, {0xBB, 0xEF, 0x98, 0xFE, 0x4D, 0x1A, 0x3A, 0xD4}};
inline constexpr IID IID_IToastNotifier = {
    0x75927B93, 0x03F3, 0x41EC, {0x91, 0xD3, 0x6E, 0x5B, 0xAC, 0x1B, 0x38, 0xE7}};
inline constexpr IID IID_IToastNotificationFactory = {
    0x04124B20, 0x82C6, 0x4229, {0xB1, 0x09, 0xFD, 0x9E, 0xD4, 0x66, 0x2B, 0x53}};
inline constexpr IID IID_IToastNotification = {
    0x997E2675, 0x059E, 0x4E60, {0x8B, 0x06, 0x17, 0x60, 0x91, 0x7C, 0x8B, 0x80}};
inline constexpr IID IID_IToastDismissedEventArgs = {
    0x3F89D935, 0xD9CB, 0x4538, {0xA0, 0xF0, 0xFF, 0xE7, 0x65, 0x99, 0x38, 0xF8}};
inline constexpr IID IID_IToastFailedEventArgs = {
    0x35176862, 0xCFD4, 0x44F8, {0xAD, 0x64, 0xF5, 0x00, 0xFD, 0x89, 0x6C, 0x3B}};
inline constexpr IID IID_IToastNotification2 = {
    0x9DFB9FD1, 0x143A, 0x490E, {0x90, 0xBF, 0xB9, 0xFB, 0xA7, 0x13, 0x2D, 0xE7}};
// Windows 10 1703 (build 15063) on; earlier builds' toasts refuse it.
inline constexpr IID IID_IToastNotification4 = {
    0x15154935, 0x28EA, 0x4727, {0x88, 0xE9, 0xC5, 0x86, 0x80, 0xE2, 0xD1, 0x18}};
inline constexpr IID IID_IToastNotification6 = {
    0x43EBFE53, 0x89AE, 0x5C1E, {0xA2, 0x79, 0x3A, 0xEC, 0xFE, 0x9B, 0x6F, 0x54}};
inline constexpr IID IID_IToastNotificationManagerStatics2 = {
    0x7AB93C52, 0x0E48, 0x4750, {0xBA, 0x9D, 0x1A, 0x41, 0x13, 0x98, 0x18, 0x47}};
inline constexpr IID IID_IToastNotificationHistory = {
    0x5CADDC63, 0x01D3, 0x4C97, {0x98, 0x6F, 0x05, 0x33, 0x48, 0x3F, 0xEE, 0x14}};
inline constexpr IID IID_IToastActivatedEventArgs = {
    0xE3BF92F3, 0xC197, 0x436F, {0x82, 0x65, 0x06, 0x25, 0x82, 0x4F, 0x8D, 0xAC}};
// Windows 10 1903 (build 18362) on; earlier builds' args refuse it.
inline constexpr IID IID_IToastActivatedEventArgs2 = {
    0xAB7DA512, 0xCC61, 0x568E, {0x81, 0xBE, 0x30, 0x4A, 0xC3, 0x10, 0x38, 0xFA}};
// Windows 10 1703 (build 15063, UniversalApiContract 4.0) on: a toast's
// data binding and updates of a shown toast's data. The
// Windows SDK 10.0.25290 (MIDL), MinGW-w64 master (widl), C++/WinRT and
// windows-rs metadata agree on these identities and slots.
inline constexpr IID IID_INotificationData = {
    0x9FFD2312, 0x9D6A, 0x4AAF, {0xB6, 0xAC, 0xFF, 0x17, 0xF0, 0xC1, 0xF2, 0x80}};
inline constexpr IID IID_IToastNotifier2 = {
    0x354389C6, 0x7C01, 0x4BD5, {0x9C, 0x20, 0x60, 0x43, 0x40, 0xCD, 0x2B, 0x74}};
// TypedEventHandler<ToastNotification, Object>
inline constexpr IID IID_IToastActivatedHandler = {
    0xAB54DE2D, 0x97D9, 0x5528, {0xB6, 0xAD, 0x10, 0x5A, 0xFE, 0x15, 0x65, 0x30}};
// TypedEventHandler<ToastNotification, ToastDismissedEventArgs>
inline constexpr IID IID_IToastDismissedHandler = {
    0x61C2402F, 0x0ED0, 0x5A18, {0xAB, 0x69, 0x59, 0xF4, 0xAA, 0x99, 0xA3, 0x68}};
// TypedEventHandler<ToastNotification, ToastFailedEventArgs>
inline constexpr IID IID_IToastFailedHandler = {
    0x95E3E803, 0xC969, 0x5E3A, {0x97, 0x53, 0xEA, 0x2A, 0xD2, 0x2A, 0x9A, 0x33}};

enum ToastTemplateType : int {
  ToastTemplateType_ToastImageAndText01 = 0,
  ToastTemplateType_ToastImageAndText02 = 1,
  ToastTemplateType_ToastImageAndText03 = 2,
  ToastTemplateType_ToastImageAndText04 = 3,
  ToastTemplateType_ToastText01 = 4,
  ToastTemplateType_ToastText02 = 5,
  ToastTemplateType_ToastText03 = 6,
  ToastTemplateType_ToastText04 = 7,
};

enum ToastDismissalReason : int {
  ToastDismissalReason_UserCanceled = 0,
  ToastDismissalReason_ApplicationHidden = 1,
  ToastDismissalReason_TimedOut = 2,
};

enum NotificationUpdateResult : int {
  NotificationUpdateResult_Succeeded = 0,
  NotificationUpdateResult_Failed = 1,
  NotificationUpdateResult_NotificationNotFound = 2,
};

enum NotificationSetting : int {
  NotificationSetting_Enabled = 0,
  NotificationSetting_DisabledForApplication = 1,
  NotificationSetting_DisabledForUser = 2,
  NotificationSetting_DisabledByGroupPolicy = 3,
  NotificationSetting_DisabledByManifest = 4,
};

// The three typed event handlers of a toast derive from IUnknown alone.
struct IToastActivatedHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(IToastNotification* sender, IInspectable* args) = 0; // 3

protected:
  ~IToastActivatedHandler() = default;
};

struct IToastDismissedHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(IToastNotification* sender,
                                           IToastDismissedEventArgs* args) = 0; // 3

protected:
  ~IToastDismissedHandler() = default;
};

struct IToastFailedHandler : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(IToastNotification* sender, IToastFailedEventArgs* args) = 0; // 3

protected:
  ~IToastFailedHandler() = default;
};

// Windows.UI.Notifications.IToastNotificationManagerStatics
struct IToastNotificationManagerStatics : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE CreateToastNotifier(IToastNotifier** result) = 0; // 6
  virtual HRESULT STDMETHODCALLTYPE CreateToastNotifierWithId(HSTRING applicationId,
                                                              IToastNotifier** result) = 0; // 7
  virtual HRESULT STDMETHODCALLTYPE GetTemplateContent(ToastTemplateType type,
                                                       IXmlDocument** result) = 0; // 8

protected:
  ~IToastNotificationManagerStatics() = default;
};

// Windows.UI.Notifications.IToastNotifier
struct IToastNotifier : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE Show(IToastNotification* notification) = 0;  // 6
  virtual HRESULT STDMETHODCALLTYPE Hide(IToastNotification* notification) = 0;  // 7
  virtual HRESULT STDMETHODCALLTYPE get_Setting(NotificationSetting* value) = 0; // 8

protected:
  ~IToastNotifier() = default;
};

// Windows.UI.Notifications.IToastNotificationFactory
struct IToastNotificationFactory : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE CreateToastNotification(IXmlDocument* content,
                                                            IToastNotification** value) = 0; // 6

protected:
  ~IToastNotificationFactory() = default;
};

// Windows.UI.Notifications.IToastNotification
struct IToastNotification : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_Content(IXmlDocument** value) = 0;        // 6
  virtual HRESULT STDMETHODCALLTYPE put_ExpirationTime(IInspectable* value) = 0;  // 7
  virtual HRESULT STDMETHODCALLTYPE get_ExpirationTime(IInspectable** value) = 0; // 8
  virtual HRESULT STDMETHODCALLTYPE add_Dismissed(IToastDismissedHandler* handler,
                                                  EventRegistrationToken* token) = 0;   // 9
  virtual HRESULT STDMETHODCALLTYPE remove_Dismissed(EventRegistrationToken token) = 0; // 10
  virtual HRESULT STDMETHODCALLTYPE add_Activated(IToastActivatedHandler* handler,
                                                  EventRegistrationToken* token) = 0;   // 11
  virtual HRESULT STDMETHODCALLTYPE remove_Activated(EventRegistrationToken token) = 0; // 12
  virtual HRESULT STDMETHODCALLTYPE add_Failed(IToastFailedHandler* handler,
                                               EventRegistrationToken* token) = 0; // 13

protected:
  ~IToastNotification() = default;
};

// Windows.UI.Notifications.IToastDismissedEventArgs
struct IToastDismissedEventArgs : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_Reason(ToastDismissalReason* value) = 0; // 6

protected:
  ~IToastDismissedEventArgs() = default;
};

// Windows.UI.Notifications.IToastNotification2, reached by QueryInterface
// from a toast. Tag and group are at most 16 characters before build 15063,
// 64 from then on; an empty tag is refused.
struct IToastNotification2 : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE put_Tag(HSTRING value) = 0;           // 6
  virtual HRESULT STDMETHODCALLTYPE get_Tag(HSTRING* value) = 0;          // 7
  virtual HRESULT STDMETHODCALLTYPE put_Group(HSTRING value) = 0;         // 8
  virtual HRESULT STDMETHODCALLTYPE get_Group(HSTRING* value) = 0;        // 9
  virtual HRESULT STDMETHODCALLTYPE put_SuppressPopup(boolean value) = 0; // 10

protected:
  ~IToastNotification2() = default;
};

enum ToastNotificationPriority : int {
  ToastNotificationPriority_Default = 0,
  ToastNotificationPriority_High = 1,
};

// Windows.UI.Notifications.IToastNotification4 (UniversalApiContract 4.0,
// Windows 10 1703, build 15063, on), reached by QueryInterface from a
// toast. The Windows SDK 10.0.25290 header and IDL, MinGW-w64 master's
// widl header and C++/WinRT agree on the IID and this slot order; MinGW 10
// lacks it. Whether a High toast is shown as such is the device's power
// policy's choice.
struct IToastNotification4 : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_Data(INotificationData** value) = 0;            // 6
  virtual HRESULT STDMETHODCALLTYPE put_Data(INotificationData* value) = 0;             // 7
  virtual HRESULT STDMETHODCALLTYPE get_Priority(ToastNotificationPriority* value) = 0; // 8
  virtual HRESULT STDMETHODCALLTYPE put_Priority(ToastNotificationPriority value) = 0;  // 9

protected:
  ~IToastNotification4() = default;
};

// Windows.UI.Notifications.IToastNotification6 (Windows 10 1903, build
// 18362, on), reached by QueryInterface from a toast; the class has no
// IToastNotification5.
struct IToastNotification6 : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_ExpiresOnReboot(boolean* value) = 0; // 6
  virtual HRESULT STDMETHODCALLTYPE put_ExpiresOnReboot(boolean value) = 0;  // 7

protected:
  ~IToastNotification6() = default;
};

// Windows.UI.Notifications.INotificationData, the default interface of
// the NotificationData class (default-constructed by RoActivateInstance):
// the values a toast's "{key}" attributes are bound to. The system shows
// the data with the greatest non-zero sequence number; 0 always shows.
struct INotificationData : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_Values(ABI::Windows::Foundation::IMapStringString** value) = 0; // 6
  virtual HRESULT STDMETHODCALLTYPE get_SequenceNumber(UINT32* value) = 0;                              // 7
  virtual HRESULT STDMETHODCALLTYPE put_SequenceNumber(UINT32 value) = 0;                               // 8

protected:
  ~INotificationData() = default;
};

// Windows.UI.Notifications.IToastNotifier2, reached by QueryInterface from
// a notifier: replaces the data of a shown toast, found by tag and group.
struct IToastNotifier2 : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE UpdateWithTagAndGroup(INotificationData* data, HSTRING tag, HSTRING group,
                                                          NotificationUpdateResult* result) = 0; // 6
  virtual HRESULT STDMETHODCALLTYPE UpdateWithTag(INotificationData* data, HSTRING tag,
                                                  NotificationUpdateResult* result) = 0; // 7

protected:
  ~IToastNotifier2() = default;
};

// Windows.UI.Notifications.IToastNotificationManagerStatics2: a second
// static interface of the manager class.
struct IToastNotificationManagerStatics2 : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_History(IToastNotificationHistory** value) = 0; // 6

protected:
  ~IToastNotificationManagerStatics2() = default;
};

// Windows.UI.Notifications.IToastNotificationHistory. The vtable order is
// the metadata's, not the one the reference pages list.
struct IToastNotificationHistory : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE RemoveGroup(HSTRING group) = 0;                              // 6
  virtual HRESULT STDMETHODCALLTYPE RemoveGroupWithId(HSTRING group, HSTRING applicationId) = 0; // 7
  virtual HRESULT STDMETHODCALLTYPE RemoveGroupedTagWithId(HSTRING tag, HSTRING group,
                                                           HSTRING applicationId) = 0; // 8
  virtual HRESULT STDMETHODCALLTYPE RemoveGroupedTag(HSTRING tag, HSTRING group) = 0;  // 9
  virtual HRESULT STDMETHODCALLTYPE Remove(HSTRING tag) = 0;                           // 10
  virtual HRESULT STDMETHODCALLTYPE Clear() = 0;                                       // 11
  virtual HRESULT STDMETHODCALLTYPE ClearWithId(HSTRING applicationId) = 0;            // 12

protected:
  ~IToastNotificationHistory() = default;
};

// Windows.UI.Notifications.IToastActivatedEventArgs: what the Activated
// event's IInspectable argument answers to.
struct IToastActivatedEventArgs : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_Arguments(HSTRING* value) = 0; // 6

protected:
  ~IToastActivatedEventArgs() = default;
};

// Windows.UI.Notifications.IToastActivatedEventArgs2 (Windows SDK
// 10.0.25290, MinGW-w64 master and C++/WinRT agree): what the user entered,
// keyed by the input ids of the toast's XML.
struct IToastActivatedEventArgs2 : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_UserInput(ABI::Windows::Foundation::IPropertySet** value) = 0; // 6

protected:
  ~IToastActivatedEventArgs2() = default;
};

// Windows.UI.Notifications.IToastFailedEventArgs
struct IToastFailedEventArgs : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* value) = 0; // 6

protected:
  ~IToastFailedEventArgs() = default;
};

} // namespace ABI::Windows::UI::Notifications

namespace winrt_dom = ABI::Windows::Data::Xml::Dom;
namespace winrt_toast = ABI::Windows::UI::Notifications;

BREVANOTE_IID_OF(winrt_dom::IXmlDocument, winrt_dom::IID_IXmlDocument)
BREVANOTE_IID_OF(winrt_dom::IXmlNodeList, winrt_dom::IID_IXmlNodeList)
BREVANOTE_IID_OF(winrt_dom::IXmlNode, winrt_dom::IID_IXmlNode)
BREVANOTE_IID_OF(winrt_dom::IXmlNamedNodeMap, winrt_dom::IID_IXmlNamedNodeMap)
BREVANOTE_IID_OF(winrt_dom::IXmlText, winrt_dom::IID_IXmlText)
BREVANOTE_IID_OF(winrt_dom::IXmlElement, winrt_dom::IID_IXmlElement)
BREVANOTE_IID_OF(winrt_toast::IToastNotification2, winrt_toast::IID_IToastNotification2)
BREVANOTE_IID_OF(winrt_toast::IToastNotification4, winrt_toast::IID_IToastNotification4)
BREVANOTE_IID_OF(winrt_toast::IToastNotification6, winrt_toast::IID_IToastNotification6)
BREVANOTE_IID_OF(winrt_toast::INotificationData, winrt_toast::IID_INotificationData)
BREVANOTE_IID_OF(winrt_toast::IToastNotifier2, winrt_toast::IID_IToastNotifier2)
BREVANOTE_IID_OF(winrt_toast::IToastNotificationManagerStatics2,
                 winrt_toast::IID_IToastNotificationManagerStatics2)
BREVANOTE_IID_OF(winrt_toast::IToastNotificationHistory, winrt_toast::IID_IToastNotificationHistory)
BREVANOTE_IID_OF(winrt_toast::IToastActivatedEventArgs, winrt_toast::IID_IToastActivatedEventArgs)
BREVANOTE_IID_OF(winrt_toast::IToastActivatedEventArgs2, winrt_toast::IID_IToastActivatedEventArgs2)
BREVANOTE_IID_OF(winrt_toast::IToastNotificationManagerStatics,
                 winrt_toast::IID_IToastNotificationManagerStatics)
BREVANOTE_IID_OF(winrt_toast::IToastNotifier, winrt_toast::IID_IToastNotifier)
BREVANOTE_IID_OF(winrt_toast::IToastNotificationFactory, winrt_toast::IID_IToastNotificationFactory)
BREVANOTE_IID_OF(winrt_toast::IToastNotification, winrt_toast::IID_IToastNotification)
BREVANOTE_IID_OF(winrt_toast::IToastDismissedEventArgs, winrt_toast::IID_IToastDismissedEventArgs)
BREVANOTE_IID_OF(winrt_toast::IToastFailedEventArgs, winrt_toast::IID_IToastFailedEventArgs)
BREVANOTE_IID_OF(winrt_toast::IToastActivatedHandler, winrt_toast::IID_IToastActivatedHandler)
BREVANOTE_IID_OF(winrt_toast::IToastDismissedHandler, winrt_toast::IID_IToastDismissedHandler)
BREVANOTE_IID_OF(winrt_toast::IToastFailedHandler, winrt_toast::IID_IToastFailedHandler)
