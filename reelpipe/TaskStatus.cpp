/*
 * Gives the printable name of a SCSI task status value through a switch over the defined codes;
 * each name is a string literal, and any other value, reserved ones included, yields "unknown
 * status".
 */
#include "TaskStatus.h"

namespace reelpipe {

const char* TaskStatusName(uint32_t status) {
  switch (status) {
    case 0x00:
      return "GOOD";
    case 0x02:
      return "CHECK CONDITION";
    case 0x04:
      return "CONDITION MET";
    case 0x08:
      return "BUSY";
    case 0x10:
      return "INTERMEDIATE";
    case 0x14:
      return "INTERMEDIATE-CONDITION MET";
    case 0x18:
      return "RESERVATION CONFLICT";
    case 0x22:
      return "COMMAND TERMINATED";
    case 0x28:
      return "TASK SET FULL";
    case 0x30:
      return "ACA ACTIVE";
    case 0x40:
      return "TASK ABORTED";
    default:
      return "unknown status";
  }
}

}  // namespace reelpipe
