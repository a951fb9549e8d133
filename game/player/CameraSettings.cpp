/*
 * Reads camera settings from a content record, checks them and hands them over only when the whole
 * record is valid.
 */
#include "game/player/CameraSettings.h"

#include "engine/content/ContentLoader.h"
#include "engine/content/RecordReader.h"

namespace tamo {

bool CameraSettings::Load(engine::ContentLoader& content, const std::string& address, CameraSettings& out,
                          std::string& error) {
  const nlohmann::json* record = content.LoadRecord(address);
  if (!record) {
    error = content.LastError();
    return false;
  }
  engine::RecordReader<CameraSettings> reader;
  reader.Field("CameraOffset", &CameraSettings::CameraOffset)
      .Field("verticalAngle", &CameraSettings::verticalAngle)
      .Field("horizontalAngle", &CameraSettings::horizontalAngle)
      .Field("zoomDistance", &CameraSettings::zoomDistance);
  engine::ParseContext ctx = engine::RecordContext(engine::RecordFile(content, address), &content);
  // Reading into a copy of `out` lets absent keys keep their values and a half-read record be
  // dropped. The range check runs only after a successful read: a zoomDistance of 0 passes, -1
  // fails.
  CameraSettings read = out;
  // A negative distance would put the camera in front of the player, looking away.
  if (reader.Read(*record, ctx, "", read) &&
      engine::RequireAtLeast(ctx, "", "zoomDistance", read.zoomDistance, 0)) {
    out = read;
    return true;
  }
  error = ctx.Error();
  return false;
}

}  // namespace tamo
