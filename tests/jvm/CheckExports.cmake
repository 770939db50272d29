# The names a platform side reaches the game library by, each exported
# unmangled as a defined function:
#   cmake -DNM=nm -DLIB=liboden-game.so [-DGLUE=ON] -P CheckExports.cmake
# GLUE: the library carries the JNI glue (built with the JDK's headers).
set(names
  Java_kivrobase_Dialog_onConfirmClickListener
  Java_kivrobase_adaptors_AdAdMobAdaptor_onClosedInterstitial
  Java_kivrobase_adaptors_AdIMobileAdaptor_onClosedInterstitial
  Java_kivrobase_adaptors_AdAppliPromotionWallAdaptor_onClosedAdAppliPromotionWall
  Java_vostrel_KivroMainActivity_KexCallC
  KexCallJava
  initKexmanager
  oden_main_init)
set(glue
  JNI_OnLoad
  Java_odenhost_HostRenderer_nativeInit
  Java_odenhost_HostRenderer_nativeRender
  Java_odenhost_HostRenderer_nativeTouch
  Java_odenhost_HostRenderer_nativeKeyBack
  Java_odenhost_HostRenderer_nativeOnPause
  Java_odenhost_HostRenderer_nativeOnResume
  Java_odenhost_HostRenderer_nativeLastSaveReachedDisk)
if(GLUE)
  list(APPEND names ${glue})
endif()
execute_process(COMMAND ${NM} -D --defined-only ${LIB} OUTPUT_VARIABLE table RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${LIB}")
endif()
set(missing "")
foreach(n IN LISTS names)
  if(NOT table MATCHES "[0-9a-f]+ T ${n}\n")
    list(APPEND missing ${n})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not exported unmangled: ${missing}")
endif()
list(LENGTH names count)
message(STATUS "all ${count} names exported")
