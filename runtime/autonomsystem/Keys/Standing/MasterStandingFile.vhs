#AcvKeyFrameFile 1
STD_DURATION 500
KEY_FRAME_FILE Standing.key
