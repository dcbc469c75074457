#include "base/frontend.h"

namespace codalith {

AlertButton DefaultButton(const AlertRequest& request) {
  switch (request.kind) {
    case AlertKind::OkCancel:
      return AlertButton::Ok;
    case AlertKind::Info:
    case AlertKind::Error:
      return AlertButton::Ok;
    case AlertKind::YesNo:
      return request.defaultNo ? AlertButton::No : AlertButton::Yes;
    case AlertKind::YesNoCancel:
      return AlertButton::Yes;
    case AlertKind::YesNoStop:
      return AlertButton::Yes;
  }
  return AlertButton::Ok;
}

const char* AlertKindWord(AlertKind kind) {
  switch (kind) {
    case AlertKind::Info:
      return "info";
    case AlertKind::Error:
      return "error";
    case AlertKind::YesNoStop:
      return "stop";
    default:
      return "question";
  }
}

}  // namespace codalith
