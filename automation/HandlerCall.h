#pragma once
// Calling a handler as OnResult(request, status, result).
#include <windows.h>
#include <oaidl.h>

// `handler` is the object of the OnResult property: its member OnResult is
// called, or, when it has none (a JScript function, a VBScript default
// member), its default member. What the handler returns or raises is its
// own business: there is no caller to give it to.
void CallHandler(IDispatch* handler, LONG request, HRESULT status, const VARIANT& result);
// A connected sink of _IKelvaneDomainEvents: called by the events' DISPID.
void CallSink(IDispatch* sink, LONG request, HRESULT status, const VARIANT& result);
